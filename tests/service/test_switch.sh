#!/usr/bin/env bash
# The machine switched to the bell service and back, on a root of the test's own (the mode file,
# the service's state folder, users' homes): `orvanactl service on --from-user USER` carries the
# user's schedule and port into the service's store and only then enables the service, refuses a
# schedule the save would not take and changes nothing then; the service rings the carried
# schedule; `service off` disables it, writes the mode back and keeps its store; export and
# import move a schedule between users with the same checks.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib_service.sh"
[[ -n "${ORVANACTL_BIN:-}" && -x "$ORVANACTL_BIN" ]] || e2e_die "ORVANACTL_BIN does not name orvanactl"

export ORVANA_SERVICE_STATE_DIRECTORY=$SVC_STATE
rm -f "$ORVANA_MODE_FILE"
E2E_COMMANDS_EXPECTED=1 # the recording systemctl is called on purpose

# A systemctl that fails while $E2E_TMP/systemctl-fails exists, and records every call.
cat >"$E2E_TMP/bin/systemctl" <<EOF
#!/bin/sh
printf '%s\n' "systemctl \$*" >>"$E2E_COMMAND_LOG"
[ -e "$E2E_TMP/systemctl-fails" ] && { echo "Failed to enable unit: Unit file orvanad.service does not exist." >&2; exit 1; }
exit 0
EOF
chmod 0755 "$E2E_TMP/bin/systemctl"

# A user's own folders, and orvanactl run as that user.
user_home() { printf '%s/home/%s\n' "$E2E_TMP" "$1"; }
user_store() { printf '%s/.config/kavro programmingqep/settings.ini\n' "$(user_home "$1")"; }
for u in teacher visitor; do
    mkdir -p "$(user_home "$u")/.config/kavro programmingqep" "$(user_home "$u")/run"
    chmod 0700 "$(user_home "$u")/run"
    chown -R "$u:$u" "$(user_home "$u")"
done
as_user() { # USER, then the command
    local u=$1
    shift
    setpriv --reuid="$u" --regid="$u" --init-groups -- env HOME="$(user_home "$u")" \
        XDG_CONFIG_HOME="$(user_home "$u")/.config" XDG_RUNTIME_DIR="$(user_home "$u")/run" "$@"
}
digest() { sha256sum "$1" 2>/dev/null | cut -d' ' -f1; }
ctl() { "$ORVANACTL_BIN" "$@" >"$E2E_TMP/ctl.out" 2>"$E2E_TMP/ctl.err"; CTL_STATUS=$?; }
said() { cat "$E2E_TMP/ctl.out" "$E2E_TMP/ctl.err"; }

# teacher's schedule: period 2 at the bell time below (2 rings of 1 s), Monday to Friday's days
# on period 5, a day off; and a chosen port. The steps before the service starts take some 8 s on
# a quiet machine and twice that on a busy one; a service started after the bell time rightly
# does not ring it.
bell=$(svc_second_in 30)
export TZ=$(svc_zone_for "$bell")
read -r hour minute < <(date -d "@$bell" '+%-H %M')
E2E_STORE=$(user_store teacher) e2e_write_store "2 $hour $minute 2 1" "5 7 30 1 3"
printf '\n[Days]\ndays5=Mon,Tue,Wed,Thu,Fri\n\n[Holidays]\nholiday1=2027-03-20/2027-05-15 ปิดภาคเรียน\n\n[Orvana]\nPort=/dev/ttyS0\n' >>"$(user_store teacher)"
chown teacher:teacher "$(user_store teacher)"
# visitor's store holds an hour the program never writes (a hand edit).
E2E_STORE=$(user_store visitor) e2e_write_store "1 08 00 1 1"
chown visitor:visitor "$(user_store visitor)"

# ---------------------------------------------------------------- refusals change nothing

ctl service on
e2e_check "service on names the user whose schedule it takes (status $CTL_STATUS)" test "$CTL_STATUS" -eq 64
ctl service on --from-user teacher --json
e2e_check "the switch answers in words only: --json is refused (status $CTL_STATUS)" test "$CTL_STATUS" -eq 64
e2e_check "and nothing was switched" test ! -e "$ORVANA_MODE_FILE" -a ! -e "$SVC_STORE"
as_user teacher "$ORVANACTL_BIN" service on --from-user teacher >"$E2E_TMP/ctl.out" 2>"$E2E_TMP/ctl.err"
e2e_check "only root switches ($?)" grep -q "sudo" "$E2E_TMP/ctl.err"
ctl service on --from-user visitor
e2e_check "a schedule the save would refuse is not carried over (status $CTL_STATUS)" test "$CTL_STATUS" -eq 65
e2e_check "and says why: the value and its key" grep -q 'h1 = "08"' "$E2E_TMP/ctl.err"
touch "$E2E_TMP/systemctl-fails"
ctl service on --from-user teacher
e2e_check "a service that does not start: status 69 ($CTL_STATUS)" test "$CTL_STATUS" -eq 69
e2e_check "and the machine is back in the desktop mode ($(grep -v '^#' "$ORVANA_MODE_FILE" 2>/dev/null))" \
    test "$(grep -v '^#' "$ORVANA_MODE_FILE")" == desktop
e2e_check "which it says" grep -q "กลับไปใช้โปรแกรมบนเดสก์ท็อป" "$E2E_TMP/ctl.err"
rm -f "$E2E_TMP/systemctl-fails" "$SVC_STORE" "$ORVANA_MODE_FILE"
: >"$E2E_COMMAND_LOG"

# ---------------------------------------------------------------- on

ctl service on --from-user teacher
e2e_check "service on --from-user teacher: status 0 ($CTL_STATUS: $(said))" test "$CTL_STATUS" -eq 0
e2e_check "the mode is the service's" test "$(grep -v '^#' "$ORVANA_MODE_FILE")" == service
e2e_check "the service enabled and started, once ($(cat "$E2E_COMMAND_LOG"))" \
    test "$(cat "$E2E_COMMAND_LOG")" == "systemctl enable --now orvanad.service"
carried() { e2e_store_entries "$1" | grep -v -e '^orvana/firststart=' -e '^orvana/port=' -e '^days/days[0-9]*=$'; }
e2e_check "the service's store holds teacher's schedule, days and days off" \
    test "$(carried "$SVC_STORE")" == "$(carried "$(user_store teacher)")"
e2e_check "and teacher's port" grep -qx "Port=/dev/ttyS0" "$SVC_STORE"
ctl service on --from-user teacher
e2e_check "a second switch is refused (status $CTL_STATUS)" test "$CTL_STATUS" -eq 65

# The service rings what was carried.
chown -R orvanad:orvanad "$SVC_STATE"
(($(date +%s) < bell - 2)) || e2e_die "the steps before the service took until $(($(date +%s) - bell)) s after the bell time"
svc_start
svc_wait_events 2 $((bell - $(date +%s) + 6)) off || e2e_die "the carried schedule did not ring: $(events); $(cat "$SVC_OUT")"
e2e_check "the service rings teacher's bell time, 2 rings ($(events))" \
    test "$(events)" == "open rts-only on dtr-only off close-off open rts-only on dtr-only off close-off"
e2e_check "it rang at teacher's time ($(gap "$bell" "$(times_of on | head -n1)") s)" gap_within "$bell" "$(times_of on | head -n1)" 0.8 1.6
kill -TERM "$SVC_PID"
e2e_wait_exit "$SVC_PID" 10 || e2e_die "the service did not end on SIGTERM"

# ---------------------------------------------------------------- off

: >"$E2E_COMMAND_LOG"
before=$(digest "$SVC_STORE")
ctl service off
e2e_check "service off: status 0 ($CTL_STATUS: $(said))" test "$CTL_STATUS" -eq 0
e2e_check "the service stopped and disabled ($(cat "$E2E_COMMAND_LOG"))" \
    test "$(cat "$E2E_COMMAND_LOG")" == "systemctl disable --now orvanad.service"
e2e_check "the mode is the desktop's again" test "$(grep -v '^#' "$ORVANA_MODE_FILE")" == desktop
e2e_check "the service's store is kept as it was" test "$(digest "$SVC_STORE")" == "$before"
e2e_check "and where it is said" grep -qF "$SVC_STORE" "$E2E_TMP/ctl.out"

# ---------------------------------------------------------------- export and import

chmod 0755 "$SVC_STATE"
ctl export --service-store "$E2E_TMP/from-service.ini"
e2e_check "the service's schedule exported (status $CTL_STATUS: $(said))" test "$CTL_STATUS" -eq 0
chmod 0644 "$E2E_TMP/from-service.ini"
ctl export --service-store "$E2E_TMP/from-service.ini"
e2e_check "export never writes over a file (status $CTL_STATUS)" test "$CTL_STATUS" -eq 65

visitor_before=$(digest "$(user_store visitor)")
as_user visitor "$ORVANACTL_BIN" import "$(user_store visitor)" >"$E2E_TMP/ctl.out" 2>"$E2E_TMP/ctl.err"
status=$?
e2e_check "importing a file the save would refuse: status 65 ($status)" test "$status" -eq 65
e2e_check "says why" grep -q 'h1 = "08"' "$E2E_TMP/ctl.err"
e2e_check "and nothing changed" test "$(digest "$(user_store visitor)")" == "$visitor_before"

# While visitor's program runs (its lock held), an import would be undone by its next save.
as_user visitor flock "$(user_home visitor)/run/orvana-4104.lock" sleep 3 &
holder=$!
E2E_PIDS+=("$holder")
e2e_wait_until 5 test -e "$(user_home visitor)/run/orvana-4104.lock"
sleep 0.3
as_user visitor "$ORVANACTL_BIN" import "$E2E_TMP/from-service.ini" >"$E2E_TMP/ctl.out" 2>"$E2E_TMP/ctl.err"
status=$?
e2e_check "an import while the program runs: status 75 ($status)" test "$status" -eq 75
e2e_check "and nothing changed" test "$(digest "$(user_store visitor)")" == "$visitor_before"
e2e_wait_exit "$holder" 10 || e2e_die "the stand-in for the running program did not end"

as_user visitor "$ORVANACTL_BIN" import "$E2E_TMP/from-service.ini" >"$E2E_TMP/ctl.out" 2>"$E2E_TMP/ctl.err"
status=$?
e2e_check "visitor imports the service's schedule (status $status: $(cat "$E2E_TMP/ctl.err"))" test "$status" -eq 0
e2e_check "visitor's store now rings teacher's schedule" \
    test "$(carried "$(user_store visitor)")" == "$(carried "$(user_store teacher)")"
e2e_check "and stays visitor's" test "$(stat -c %U "$(user_store visitor)")" == visitor
