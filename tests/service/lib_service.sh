# Shared set-up of the tests of the bell service. Sourced by tests/service/test_*.sh; not a test
# itself. On top of tests/e2e/lib.sh (the private mount namespace, the port stand-in, the
# recording systemctl, no display at all), a test gets:
#   - users and groups of its own, seen only inside its mount namespace (copies of /etc/passwd
#     and /etc/group with them added are bound over the machine's): the service's user
#     `orvanad` (in dialout), `bell-admin` (in the bell's administrators' group `orvana`),
#     `teacher` and `visitor` (in no group of the bell);
#   - a private system bus (dbus-daemon with a system bus's configuration and the package's own
#     policy file), its address in DBUS_SYSTEM_BUS_ADDRESS; never the machine's bus;
#   - on request, a stand-in for polkit (polkit_standin.py) and one for logind's PowerOff
#     (logind_standin.py) on that bus;
#   - the service as built, run as `orvanad` with its folders under the test's directory.
#
# Environment from CTest, besides lib.sh's: ORVANAD_BIN (the service), ORVANACTL_BIN.

E2E_NO_DISPLAY=1
# shellcheck source=../e2e/lib.sh
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../e2e/lib.sh"

[[ -n "${ORVANAD_BIN:-}" && -x "$ORVANAD_BIN" ]] || e2e_die "ORVANAD_BIN does not name the built service"
for tool in dbus-daemon busctl setpriv; do
    command -v "$tool" >/dev/null || e2e_die "$tool is missing (scripts/setup.sh --tests installs it)"
done

SVC_DIR=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
# The service's user reaches into the test's directory; nothing in it is secret.
chmod 0711 "$E2E_TMP"
chmod 0755 "$E2E_TMP/bin"
chmod 0666 "$E2E_COMMAND_LOG"

# ---------------------------------------------------------------- users and groups

cp /etc/passwd "$E2E_TMP/passwd"
cp /etc/group "$E2E_TMP/group"
for u in "orvanad:4101" "bell-admin:4102" "teacher:4103" "visitor:4104"; do
    getent passwd "${u%%:*}" >/dev/null && e2e_die "user ${u%%:*} exists on this machine; the test's would shadow it"
    printf '%s:x:%s:%s::%s/home/%s:/usr/sbin/nologin\n' "${u%%:*}" "${u#*:}" "${u#*:}" "$E2E_TMP" "${u%%:*}" >>"$E2E_TMP/passwd"
    printf '%s:x:%s:\n' "${u%%:*}" "${u#*:}" >>"$E2E_TMP/group"
done
printf 'orvana:x:4100:bell-admin\n' >>"$E2E_TMP/group"
sed -i -E 's/^(dialout:x:[0-9]+:)(.*)$/\1\2,orvanad/; s/^(dialout:x:[0-9]+:),/\1/' "$E2E_TMP/group"
mount --bind "$E2E_TMP/passwd" /etc/passwd || e2e_die "could not bind the test's users over /etc/passwd"
mount --bind "$E2E_TMP/group" /etc/group || e2e_die "could not bind the test's groups over /etc/group"
[[ $(id -u orvanad 2>/dev/null) == 4101 ]] || e2e_die "the test's users are not seen"
id -nG orvanad | grep -qw dialout || e2e_die "orvanad is not in dialout"

# Serial port 1 as a real one is: root's, group dialout, 0660 (the stand-in file bound over it).
chown root:dialout "$E2E_PORT_STANDIN" && chmod 0660 "$E2E_PORT_STANDIN" || e2e_die "could not set up the port's owner"

# ---------------------------------------------------------------- the private system bus

SVC_BUS_DIR=$E2E_TMP/bus
mkdir -p "$SVC_BUS_DIR"
chmod 0755 "$SVC_BUS_DIR"
# Deny by default, as the machine's system bus does; the package's policy file says the rest.
e2e_write_system_bus_config "$SVC_BUS_DIR" \
    '    <allow send_destination="org.freedesktop.PolicyKit1"/>
    <allow send_destination="org.freedesktop.login1" send_interface="org.freedesktop.login1.Manager"/>' \
    '    <allow own="org.freedesktop.PolicyKit1"/>
    <allow own="org.freedesktop.login1"/>' \
    "$ORVANA_SOURCE_DIR/packaging/org.orvana.Bell1.conf"
# Starts the bus daemon (again, after a test killed it: at the same place); its id in SVC_BUS_PID.
svc_start_bus() {
    rm -f "$SVC_BUS_DIR/address"
    dbus-daemon --config-file="$SVC_BUS_DIR/system.conf" --nofork --nopidfile --print-address=3 \
        3>"$SVC_BUS_DIR/address" >>"$SVC_BUS_DIR/log" 2>&1 &
    SVC_BUS_PID=$!
    E2E_PIDS+=("$SVC_BUS_PID")
    e2e_wait_until 10 test -s "$SVC_BUS_DIR/address" || e2e_die "the private system bus did not start: $(cat "$SVC_BUS_DIR/log")"
}
: >"$SVC_BUS_DIR/log"
svc_start_bus
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SVC_BUS_DIR/socket
unset DBUS_SESSION_BUS_ADDRESS

# A method call to the service as user $1: svc_call USER METHOD [SIGNATURE ARGS...]. Its output
# (JSON) on standard output, the error on standard error; the status of busctl.
svc_call() {
    local user=$1 method=$2
    shift 2
    setpriv --reuid="$user" --regid="$user" --init-groups -- \
        busctl --address="$DBUS_SYSTEM_BUS_ADDRESS" --json=short call \
        org.orvana.Bell1 /org/orvana/Bell1 org.orvana.Bell1 "$method" "$@"
}

# Whether the service holds its name on the bus.
svc_named() {
    busctl --address="$DBUS_SYSTEM_BUS_ADDRESS" call org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus NameHasOwner s org.orvana.Bell1 2>/dev/null | grep -q true
}

# ---------------------------------------------------------------- polkit

# A stand-in polkit on the private bus; its rules in $SVC_POLKIT_RULES (see polkit_standin.py),
# each check it answered a line of $SVC_POLKIT_LOG.
SVC_POLKIT_RULES=$E2E_TMP/polkit.rules
SVC_POLKIT_LOG=$E2E_TMP/polkit.log
svc_start_polkit() {
    : >"$SVC_POLKIT_LOG"
    [[ -f "$SVC_POLKIT_RULES" ]] || : >"$SVC_POLKIT_RULES"
    /usr/bin/python3 "$SVC_DIR/polkit_standin.py" "$SVC_POLKIT_RULES" "$SVC_POLKIT_LOG" "$E2E_TMP/polkit.ready" \
        >"$E2E_TMP/polkit.out" 2>&1 &
    E2E_PIDS+=("$!")
    e2e_wait_until 10 test -e "$E2E_TMP/polkit.ready" || e2e_die "the polkit stand-in did not start: $(cat "$E2E_TMP/polkit.out")"
}

# ---------------------------------------------------------------- logind

# A stand-in logind on the private bus: its answer to PowerOff in $SVC_LOGIND_ANSWER ("yes",
# "deny", "slow N yes"; see logind_standin.py), each call a line of $SVC_LOGIND_LOG.
SVC_LOGIND_ANSWER=$E2E_TMP/logind.answer
SVC_LOGIND_LOG=$E2E_TMP/logind.log
svc_start_logind() {
    : >"$SVC_LOGIND_LOG"
    [[ -f "$SVC_LOGIND_ANSWER" ]] || echo deny >"$SVC_LOGIND_ANSWER"
    /usr/bin/python3 "$SVC_DIR/logind_standin.py" "$SVC_LOGIND_ANSWER" "$SVC_LOGIND_LOG" "$E2E_TMP/logind.ready" \
        >"$E2E_TMP/logind.out" 2>&1 &
    E2E_PIDS+=("$!")
    e2e_wait_until 10 test -e "$E2E_TMP/logind.ready" || e2e_die "the logind stand-in did not start: $(cat "$E2E_TMP/logind.out")"
}

# ---------------------------------------------------------------- the service

SVC_STATE=$E2E_TMP/state
SVC_RUNTIME=$E2E_TMP/runtime
SVC_STORE=$SVC_STATE/settings.ini
mkdir -p "$SVC_STATE" "$SVC_RUNTIME"
chown orvanad:orvanad "$SVC_STATE" "$SVC_RUNTIME"
chmod 0750 "$SVC_STATE" "$SVC_RUNTIME"
: >"$E2E_LINE_LOG"
chown orvanad "$E2E_LINE_LOG"

# The machine is in the service's mode (the service rings nothing in the desktop mode).
printf 'service\n' >"$ORVANA_MODE_FILE"
chmod 0644 "$ORVANA_MODE_FILE"

# Writes the service's store as e2e_write_store writes a user's (same arguments).
svc_write_store() {
    E2E_STORE=$SVC_STORE e2e_write_store "$@"
    chown orvanad:orvanad "$SVC_STORE"
}

# Starts the service as its user, with the port stand-in; its id in SVC_PID, its output in
# SVC_OUT. Further arguments: NAME=VALUE settings of its environment. Waits until it holds its name.
SVC_RUNS=0
svc_start() {
    e2e_port_guarded || e2e_die "$E2E_PORT is not covered by the stand-in; refusing to run the service"
    [[ $(command -v systemctl) == "$E2E_TMP/bin/systemctl" ]] || e2e_die "systemctl is not the stand-in"
    SVC_RUNS=$((SVC_RUNS + 1))
    SVC_OUT=$E2E_TMP/orvanad.$SVC_RUNS.out
    env STATE_DIRECTORY="$SVC_STATE" RUNTIME_DIRECTORY="$SVC_RUNTIME" \
        LD_PRELOAD="$ORVANA_FAKE_TTY" FAKE_TTY_LOG="$E2E_LINE_LOG" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@" \
        setpriv --reuid=orvanad --regid=orvanad --init-groups -- "$ORVANAD_BIN" >"$SVC_OUT" 2>&1 &
    SVC_PID=$!
    E2E_PIDS+=("$SVC_PID")
    e2e_wait_until 10 svc_named || e2e_die "the service did not take its name: $(cat "$SVC_OUT")"
}

# The seconds since the epoch of the next whole second at least $1 seconds from now.
svc_second_in() { echo $(($(date +%s) + $1)); }
# A second since the epoch as the store writes a bell time: "H M" (hour without a leading zero).
svc_hour_minute() { date -d "@$1" '+%-H %M'; }

# A time zone in which the real second $1 (since the epoch) is a whole minute on the local clock
# ("ORV-0:00:SS": SS seconds ahead of UTC). Bell times are whole minutes; in such a zone a test
# need not wait for one. The service, like the program, rings by the local clock of its zone.
svc_zone_for() { printf 'ORV-0:00:%02d\n' $(((60 - $1 % 60) % 60)); }

# The pseudo-terminal behind the port stand-in's last open (from the line log).
svc_pty() { awk '$2 == "open" { for (i = 3; i <= NF; ++i) if ($i ~ /^pty=/) p = substr($i, 5) } END { print p }' "$E2E_LINE_LOG"; }

# Waits at most $2 seconds for $1 events of the kind $3 (on, off, close-off, ...) in the line log.
svc_wait_events() {
    local count=$1 seconds=$2 kind=$3
    e2e_wait_until "$seconds" e2e_events_at_least "$kind" "$count"
}

# One call to the service as user $1 (bell_call.py): svc_py USER METHOD [SIGNATURE JSON-ARGS].
# The reply as JSON, or "ERROR.NAME: message" with status 1.
svc_py() {
    local user=$1
    shift
    setpriv --reuid="$user" --regid="$user" --init-groups -- /usr/bin/python3 "$SVC_DIR/bell_call.py" "$@"
}

# The service's whole state (GetState) as JSON; one key of it with svc_state KEY.
svc_state() {
    local json
    json=$(svc_py root GetState) || return 1
    if [[ -n "${1:-}" ]]; then
        /usr/bin/python3 -c 'import json, sys; print(json.dumps(json.loads(sys.argv[1])[sys.argv[2]], ensure_ascii=False))' "$json" "$1"
    else
        printf '%s\n' "$json"
    fi
}

# The arguments of a SaveSchedule that saves the schedule the service holds now, with the Python
# statements $1 applied to `periods` (24 lists [hour, minute, count, length, days]), `shutdown`
# ([hour, minute, on, days]) and `holidays` ([first, last, name] each); $2: the revision to name
# (the service's own when empty).
svc_save_args() {
    /usr/bin/python3 - "$(svc_state)" "${1:-}" "${2:-}" <<'PY'
import json, sys
state = json.loads(sys.argv[1])
periods, shutdown, holidays = state["periods"], state["shutdown"], state["holidays"]
exec(sys.argv[2])
revision = int(sys.argv[3]) if sys.argv[3] else state["revision"]
print(json.dumps([revision, periods, shutdown, holidays], ensure_ascii=False))
PY
}
SVC_SAVE_SIGNATURE='ta(ssssy)(ssby)a(sss)'

# ---------------------------------------------------------------- orvanactl as a user

# orvanactl run as USER ($1) with the rest as its arguments; its output in ctl.out and ctl.err, its
# status in CTL_STATUS. `json EXPR` prints EXPR of the JSON it wrote (as d).
ctl_as() {
    [[ -n "${ORVANACTL_BIN:-}" && -x "$ORVANACTL_BIN" ]] || e2e_die "ORVANACTL_BIN does not name orvanactl"
    local user=$1
    shift
    setpriv --reuid="$user" --regid="$user" --init-groups -- env HOME=/ "$ORVANACTL_BIN" "$@" \
        >"$E2E_TMP/ctl.out" 2>"$E2E_TMP/ctl.err"
    CTL_STATUS=$?
}
json() { /usr/bin/python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$E2E_TMP/ctl.out" "$1"; }
