# Shared set-up of the tests of the built program. Sourced by every tests/e2e/test_*.sh (and by
# bench/startup_to_window.sh); not a test itself.
#
# What a test gets by sourcing it:
#   - its own mount namespace (the script re-runs itself under `unshare -m`), in which a plain
#     file is bound over /dev/ttyS0 and private lock directories hide the machine's own;
#   - the port stand-in preloaded into every copy of the program it starts: serial port 1 is a
#     pseudo-terminal whose RTS and DTR changes are logged to $E2E_LINE_LOG;
#   - a recording `systemctl` (and `shutdown`, `poweroff`) first on PATH, logging to
#     $E2E_COMMAND_LOG;
#   - a fresh XDG_CONFIG_HOME, XDG_RUNTIME_DIR and HOME under a temporary directory;
#   - its own Xvfb display (none when E2E_NO_DISPLAY is set before sourcing);
#   - on exit, every process it started is ended by its id and the temporary directory removed;
#     the test fails if the program started any command (unless E2E_COMMANDS_EXPECTED is set by
#     a test that means it to).
#
# Environment from CTest: ORVANA_BIN (the program), ORVANA_FAKE_TTY (the port stand-in),
# ORVANA_SOURCE_DIR, ORVANA_BUILD_DIR, and small X clients for the tests that need them:
# ORVANA_PRESS_ON_FOLD (tests/e2e/press_on_fold.c), ORVANA_PIXELS (tests/e2e/pixels.c) and
# ORVANA_HOLD_KEYS (tests/e2e/hold_keys.c).

set -uo pipefail

E2E_SCRIPT=$(readlink -f "${BASH_SOURCE[-1]}")
E2E_NAME=$(basename "$E2E_SCRIPT" .sh)

e2e_log() {
    local now=${EPOCHREALTIME/,/.}
    printf '[%s %(%T)T.%s] %s\n' "$E2E_NAME" "${now%.*}" "${now:${#now}-6:3}" "$*" >&2
}
e2e_die() {
    e2e_log "FAIL: $*"
    exit 1
}
e2e_check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then
        e2e_log "ok: $what"
    else
        e2e_die "$what"
    fi
}

# ---------------------------------------------------------------- the private mount namespace

if [[ "${E2E_IN_SANDBOX:-}" != "$$" ]]; then
    [[ $(id -u) -eq 0 ]] || e2e_die "the tests of the built program need root (for a private mount namespace)"
    command -v unshare >/dev/null || e2e_die "unshare is missing (util-linux)"
    # exec keeps the process id, which tells the re-run script that it is inside.
    export E2E_IN_SANDBOX=$$
    exec unshare -m --propagation private -- bash "$E2E_SCRIPT" "$@"
    e2e_die "could not enter a private mount namespace"
fi

[[ -n "${ORVANA_BIN:-}" && -x "$ORVANA_BIN" ]] || e2e_die "ORVANA_BIN does not name the built program"
[[ -n "${ORVANA_FAKE_TTY:-}" && -f "$ORVANA_FAKE_TTY" ]] || e2e_die "ORVANA_FAKE_TTY does not name the port stand-in"
for tool in Xvfb xdpyinfo xdotool xwininfo xprop findmnt mountpoint timeout; do
    command -v "$tool" >/dev/null || e2e_die "$tool is missing (scripts/setup.sh --tests installs it)"
done
# The tests wait in short steps for what they look for; a sleep of the shell itself spares the
# process each step would start (on a busy virtual machine, about a fifth of the tests' processor
# time).
enable -f /usr/lib/bash/sleep sleep 2>/dev/null || true

E2E_TMP=$(mktemp -d /tmp/orvana-e2e.XXXXXX) || e2e_die "no temporary directory"
E2E_COMMAND_LOG=$E2E_TMP/commands.log
: >"$E2E_COMMAND_LOG"
E2E_PIDS=()
E2E_XVFB_PID=""

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill -TERM "$pid" 2>/dev/null
    done
    local deadline=$((SECONDS + 5))
    for pid in "${E2E_PIDS[@]}"; do
        while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
    done
    if [[ -n "$E2E_XVFB_PID" ]]; then
        kill -TERM "$E2E_XVFB_PID" 2>/dev/null
        sleep 0.2
        kill -KILL "$E2E_XVFB_PID" 2>/dev/null
    fi
    wait 2>/dev/null
    if [[ -s "$E2E_COMMAND_LOG" && -z "${E2E_COMMANDS_EXPECTED:-}" ]]; then
        e2e_log "FAIL: the program started a command: $(cat "$E2E_COMMAND_LOG")"
        rm -rf "$E2E_TMP"
        exit 1
    fi
    if [[ -n "${E2E_KEEP:-}" ]]; then
        e2e_log "kept $E2E_TMP"
    else
        rm -rf "$E2E_TMP"
    fi
}
trap e2e_cleanup EXIT
trap 'exit 1' INT TERM HUP

# Serial port 1 in this namespace is a plain file. The program never sees even that (the
# preloaded stand-in answers for the port), but should the stand-in ever fail to load, the
# program opens a file that is not a terminal instead of the machine's console.
E2E_PORT=/dev/ttyS0
E2E_PORT_STANDIN=$E2E_TMP/ttyS0-standin
printf 'stand-in for serial port 1\n' >"$E2E_PORT_STANDIN"

e2e_port_guarded() {
    if [[ ! -e "$E2E_PORT" ]]; then
        # No such device on this machine: there is nothing behind the name to protect. The
        # directory entry cannot be made in this namespace alone, so it is left absent.
        return 0
    fi
    mountpoint -q "$E2E_PORT" || return 1
    [[ $(stat -L -c '%d:%i' "$E2E_PORT") == $(stat -c '%d:%i' "$E2E_PORT_STANDIN") ]] || return 1
    [[ ! -c "$E2E_PORT" ]] || return 1
}

if [[ -e "$E2E_PORT" ]]; then
    mount --bind "$E2E_PORT_STANDIN" "$E2E_PORT" || e2e_die "could not bind the stand-in over $E2E_PORT"
fi
e2e_port_guarded || e2e_die "$E2E_PORT is not covered by the stand-in; refusing to run the program"

# The serial library takes a lock file named after the port; give it private lock directories
# so that this test neither sees nor leaves one outside.
for dir in /run/lock /var/lock; do
    if [[ -d "$dir" && ! -L "$dir" ]]; then
        mount -t tmpfs -o mode=1777,size=1m tmpfs "$dir" || e2e_die "could not hide $dir"
    fi
done

# ---------------------------------------------------------------- per-test environment

mkdir -p "$E2E_TMP/bin" "$E2E_TMP/config" "$E2E_TMP/home" "$E2E_TMP/cache" "$E2E_TMP/run"
chmod 0700 "$E2E_TMP/run"
E2E_LINE_LOG=$E2E_TMP/line.log
for cmd in systemctl shutdown poweroff halt reboot; do
    cat >"$E2E_TMP/bin/$cmd" <<EOF
#!/bin/sh
# Recording stand-in: the tests never switch the machine off.
printf '%s\n' "\$(basename "\$0") \$*" >>"$E2E_COMMAND_LOG"
exit 0
EOF
    chmod +x "$E2E_TMP/bin/$cmd"
done
export PATH="$E2E_TMP/bin:$PATH"
export XDG_CONFIG_HOME=$E2E_TMP/config
export XDG_RUNTIME_DIR=$E2E_TMP/run
export XDG_CACHE_HOME=$E2E_TMP/cache
export XDG_STATE_HOME=$E2E_TMP/state # the record of what rang
export HOME=$E2E_TMP/home
# The machine's system bus is never reached: a socket that is not there (tests that need a
# system bus start a private one and name it here).
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$E2E_TMP/no-system-bus
export QT_QPA_PLATFORM=xcb
# The machine's mode as the test sets it (none: the desktop mode), never the machine's own.
export ORVANA_MODE_FILE=$E2E_TMP/mode
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER QT_QPA_PLATFORMTHEME

E2E_STORE="$XDG_CONFIG_HOME/kavro programmingqep/settings.ini"

# ---------------------------------------------------------------- the display

e2e_start_display() {
    local fdfile=$E2E_TMP/display
    : >"$fdfile"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    local deadline=$((SECONDS + 15)) n=""
    while ((SECONDS < deadline)); do
        n=$(tr -dc '0-9' <"$fdfile")
        [[ -n "$n" ]] && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    [[ -n "$n" ]] || e2e_die "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=:$n
    while ((SECONDS < deadline)); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    e2e_die "Xvfb on $DISPLAY does not answer"
}
# A test of a program with no window (E2E_NO_DISPLAY set before sourcing) has no display at all.
if [[ -z "${E2E_NO_DISPLAY:-}" ]]; then
    e2e_start_display
else
    unset DISPLAY
fi

# Starts one more display (ended with the test) and leaves its name in E2E_NEW_DISPLAY; the
# test's own display stays the current one. For copies of the program whose windows must not
# cover each other.
e2e_extra_display() {
    local display=$DISPLAY xvfb=$E2E_XVFB_PID
    e2e_start_display
    E2E_PIDS+=("$E2E_XVFB_PID")
    E2E_NEW_DISPLAY=$DISPLAY
    export DISPLAY=$display
    E2E_XVFB_PID=$xvfb
}

# ---------------------------------------------------------------- the program

# Starts a copy of the program in the background with the port stand-in preloaded; its id is
# left in E2E_PID (and remembered for the clean-up). With E2E_GATE naming a FIFO, the copy
# waits until the FIFO is opened for writing (see e2e_open_gate), so that several copies can be
# let go at the same instant; the process id stays the program's.
e2e_start() {
    e2e_port_guarded || e2e_die "$E2E_PORT is not covered by the stand-in; refusing to run the program"
    [[ $(command -v systemctl) == "$E2E_TMP/bin/systemctl" ]] || e2e_die "systemctl is not the stand-in; refusing to run the program"
    local out=$E2E_TMP/orvana.${#E2E_PIDS[@]}.out
    local log=${E2E_START_LOG:-$E2E_LINE_LOG} own_locks=${E2E_START_OWN_LOCKS:-}
    local -a settings=("${E2E_START_ENV[@]}")
    (
        if [[ -n "${E2E_GATE:-}" ]]; then
            printf '%s\n' "$BASHPID" >>"$E2E_GATE.waiting" # here, see e2e_open_gate
            exec 3<"$E2E_GATE"
            exec 3<&-
        fi
        ((${#settings[@]} == 0)) || export "${settings[@]}"
        # A sanitizer build would object to a preloaded library ahead of its runtime.
        export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
        if [[ -n "$own_locks" ]]; then
            # Lock directories of its own: the serial library's lock file on the port would
            # otherwise let only one of several copies open it at the same second. The mount
            # namespace is a copy of this one, stand-in over the port included.
            exec unshare -m --propagation private -- bash -c '
                for dir in /run/lock /var/lock; do
                    if [[ -d "$dir" && ! -L "$dir" ]]; then
                        mount -t tmpfs -o mode=1777,size=1m tmpfs "$dir" || exit 97
                    fi
                done
                exec env LD_PRELOAD="$1" FAKE_TTY_LOG="$2" "$3"' _ "$ORVANA_FAKE_TTY" "$log" "$ORVANA_BIN"
        fi
        LD_PRELOAD=$ORVANA_FAKE_TTY FAKE_TTY_LOG=$log exec "$ORVANA_BIN"
    ) >"$out" 2>&1 &
    E2E_PID=$!
    E2E_OUT=$out
    E2E_PIDS+=("$E2E_PID")
}
E2E_START_ENV=()

# Starts a copy of the program that shares nothing with the other copies of this test: its
# store under $1/config, its runtime directory (and so its single-instance lock), its line log
# $1/line.log and its own serial lock directories, so that several copies can run and ring at
# the same second. Further arguments are NAME=VALUE settings of its environment (DISPLAY,
# FAKE_TTY_MODE, ...). Its store is at "$(e2e_store_of "$1")".
e2e_start_apart() {
    local dir=$1
    shift
    mkdir -p "$dir/config" "$dir/run" "$dir/cache" "$dir/home"
    chmod 0700 "$dir/run"
    E2E_START_ENV=("XDG_CONFIG_HOME=$dir/config" "XDG_RUNTIME_DIR=$dir/run" "XDG_CACHE_HOME=$dir/cache" "XDG_STATE_HOME=$dir/state"
        "HOME=$dir/home" "$@")
    E2E_START_LOG=$dir/line.log E2E_START_OWN_LOCKS=1 e2e_start
    E2E_START_ENV=()
}
e2e_store_of() { printf '%s\n' "$1/config/kavro programmingqep/settings.ini"; }

# Lets go every copy waiting at the FIFO $1 at once, as soon as $2 copies have come to it
# (waits at most 30 s for them). A copy that has said it is there but not yet opened the FIFO
# must not be shut out: the FIFO stays open for writing for a few seconds.
e2e_open_gate() {
    local gate=$1 count=$2 deadline=$((SECONDS + 30)) late=0
    while (($(cat "$gate.waiting" 2>/dev/null | wc -l) < count)); do
        if ((SECONDS >= deadline && ++late > 1)); then
            e2e_log "only $(cat "$gate.waiting" 2>/dev/null | wc -l) of $count copies came to the gate within 30 s"
            return 1
        fi
        sleep 0.05
    done
    timeout 15 bash -c 'exec 3>"$1"; sleep 5' _ "$gate" &
    E2E_PIDS+=("$!")
}

# Process $1 exists and has not ended (a process that ended and is not yet waited for is a zombie:
# state Z after its name in /proc/PID/stat). Read by the shell itself: it is asked many times a
# second while the tests wait.
e2e_running() {
    local stat
    kill -0 "$1" 2>/dev/null && read -r stat <"/proc/$1/stat" 2>/dev/null && [[ ${stat##*) } != Z* ]]
}

# Waits (at most $2 seconds) for process $1 to end; leaves its exit status in E2E_STATUS.
e2e_wait_exit() {
    local pid=$1 deadline=$((SECONDS + $2))
    while e2e_running "$pid"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
    { wait "$pid"; } 2>/dev/null
    E2E_STATUS=$?
    return 0
}

# Visible top-level windows of process $1 whose name matches the extended regex $2.
e2e_windows() {
    xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null
}

# Waits (at most $3 seconds) for a visible window of process $1 named by $2; prints its id.
# Like every wait here, it looks once more after the deadline: a machine that stalls for the
# whole wait still gets its look.
e2e_wait_window() {
    local pid=$1 name=$2 deadline=$((SECONDS + $3)) ids
    while :; do
        ids=$(e2e_windows "$pid" "$name")
        if [[ -n "$ids" ]]; then
            head -n1 <<<"$ids"
            return 0
        fi
        e2e_running "$pid" || return 1
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

E2E_MAIN_WINDOW='^โปรแกรมOrvana$'

# Waits at most $1 seconds for command $2... to succeed, looking once more at the deadline.
e2e_wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    while :; do
        "$@" && return 0
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# The same with a description $2: logged when it holds, the test's failure when it does not.
e2e_wait_for() {
    local seconds=$1 what=$2
    shift 2
    e2e_wait_until "$seconds" "$@" || e2e_die "$what"
    e2e_log "ok: $what"
}

# A private session bus (dbus-daemon) for the test; its address in E2E_BUS.
e2e_start_session_bus() {
    command -v dbus-daemon >/dev/null || e2e_die "dbus-daemon is missing (scripts/setup.sh --tests installs it)"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_TMP/bus.address" >"$E2E_TMP/bus.log" 2>&1 &
    E2E_PIDS+=("$!")
    e2e_wait_until 10 test -s "$E2E_TMP/bus.address" || e2e_die "the session bus did not start: $(cat "$E2E_TMP/bus.log")"
    E2E_BUS=$(head -n1 "$E2E_TMP/bus.address")
}

# Writes $1/system.conf: a private system bus listening at $1/socket that denies what a
# machine's system bus denies by default. $2: the further rules for everyone (what the stand-ins'
# own policies let anyone call), $3: the rules for root (the names the stand-ins own); further
# arguments: policy files to include, as the machine's bus includes the packages' own.
e2e_write_system_bus_config() {
    local dir=$1 everyone=$2 root=$3 file includes=""
    shift 3
    for file in "$@"; do includes+="  <include>$file</include>"$'\n'; done
    cat >"$dir/system.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Introspectable"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Properties"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Peer"/>
    <deny send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus" send_member="UpdateActivationEnvironment"/>
    <deny send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Debug.Stats"/>
$everyone
  </policy>
  <policy user="root">
$root
  </policy>
${includes}</busconfig>
EOF
}

# A private system bus with a stand-in for the machine's real-time broker on it
# (realtimekit_standin.py, run as root as the broker is; its options are this function's
# arguments, e.g. --apply). The bus's address replaces the missing one in DBUS_SYSTEM_BUS_ADDRESS
# for the copies of the program started after it; each request to the broker is a line of
# E2E_RTKIT_LOG. The bus denies what a machine's denies by default and lets anyone call the
# broker, as the broker's own policy does.
E2E_RTKIT_LOG=$E2E_TMP/rtkit.log
e2e_start_realtime_broker() {
    command -v dbus-daemon >/dev/null || e2e_die "dbus-daemon is missing (scripts/setup.sh --tests installs it)"
    /usr/bin/python3 -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib' 2>/dev/null ||
        e2e_die "python3-dbus or python3-gi is missing (scripts/setup.sh --tests installs them)"
    local dir=$E2E_TMP/system-bus
    mkdir -p "$dir"
    e2e_write_system_bus_config "$dir" \
        '    <allow send_destination="org.freedesktop.RealtimeKit1"/>' \
        '    <allow own="org.freedesktop.RealtimeKit1"/>'
    dbus-daemon --config-file="$dir/system.conf" --nofork --nopidfile --print-address=3 \
        3>"$dir/address" >"$dir/log" 2>&1 &
    E2E_PIDS+=("$!")
    e2e_wait_until 10 test -s "$dir/address" || e2e_die "the private system bus did not start: $(cat "$dir/log")"
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$dir/socket
    : >"$E2E_RTKIT_LOG"
    /usr/bin/python3 "$ORVANA_SOURCE_DIR/tests/e2e/realtimekit_standin.py" "$E2E_RTKIT_LOG" "$E2E_TMP/rtkit.ready" "$@" \
        >"$E2E_TMP/rtkit.out" 2>&1 &
    E2E_PIDS+=("$!")
    e2e_wait_until 10 test -e "$E2E_TMP/rtkit.ready" ||
        e2e_die "the real-time broker's stand-in did not start: $(cat "$E2E_TMP/rtkit.out")"
}

# A recording desktop notification service (notify_recorder.py) on the private session bus of
# e2e_start_session_bus: each notification one line of E2E_NOTES, "<app>\t<summary>\t<body>".
e2e_start_notification_recorder() {
    /usr/bin/python3 -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib' 2>/dev/null ||
        e2e_die "python3-dbus or python3-gi is missing (scripts/setup.sh --tests installs them)"
    E2E_NOTES=$E2E_TMP/notifications.log
    : >"$E2E_NOTES"
    DBUS_SESSION_BUS_ADDRESS=$E2E_BUS /usr/bin/python3 "$ORVANA_SOURCE_DIR/tests/e2e/notify_recorder.py" "$E2E_NOTES" \
        "$E2E_TMP/notes.ready" >"$E2E_TMP/recorder.log" 2>&1 &
    E2E_PIDS+=("$!")
    e2e_wait_until 10 test -e "$E2E_TMP/notes.ready" ||
        e2e_die "the notification recorder did not start: $(cat "$E2E_TMP/recorder.log")"
}

# An X11 notification area (trayer) on the test's display: its process in E2E_TRAY, its panel's
# window in E2E_TRAY_PANEL.
e2e_start_trayer() {
    command -v trayer >/dev/null || e2e_die "trayer is missing (scripts/setup.sh --tests installs it)"
    trayer --edge top --align right --widthtype request --height 32 --SetDockType false \
        --SetPartialStrut false --transparent false >>"$E2E_TMP/trayer.log" 2>&1 &
    E2E_TRAY=$!
    E2E_PIDS+=("$E2E_TRAY")
    E2E_TRAY_PANEL=""
    e2e_wait_until 10 eval 'E2E_TRAY_PANEL=$(xdotool search --all --pid "$E2E_TRAY" --name "^panel\$" 2>/dev/null | head -n1); [[ -n "$E2E_TRAY_PANEL" ]]' ||
        e2e_die "trayer shows no panel: $(cat "$E2E_TMP/trayer.log")"
}

# The shown windows of process $1 that sit in the notification area's panel $2, one a line.
e2e_tray_icons() {
    local tree w
    [[ -n "${2:-}" ]] || return 0
    tree=$(xwininfo -id "$2" -tree 2>/dev/null)
    for w in $(xdotool search --pid "$1" 2>/dev/null); do
        if grep -q "$(printf '0x%x ' "$w")" <<<"$tree" && grep -q 'IsViewable' <(xwininfo -id "$w" 2>/dev/null); then
            echo "$w"
        fi
    done
}


# The default schedule rings on every full hour, and the window pops up and folds away with it.
# A test that starts on the default schedule first waits, if need be, so that the next $1
# seconds hold no such ring (a default cycle lasts 25 s; 40 s are left for it).
e2e_clear_of_full_hour() {
    local need=$1 mm ss past wait=0
    read -r mm ss < <(date '+%M %S')
    past=$((10#$mm * 60 + 10#$ss))
    if ((past < 40)); then
        wait=$((40 - past))
    elif ((3600 - past <= need)); then
        wait=$((3600 - past + 40))
    fi
    if ((wait > 0)); then
        e2e_log "waiting ${wait} s for the full hour's default ring to pass"
        sleep "$wait"
    fi
}

# Geometry of window $1 as "x y width height" (root coordinates).
e2e_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# Waits (at most $2 seconds) until window $1 has stood still at its full size of 673 x 411
# (the growth and the rise of the pop-up end a tick apart).
# On failure E2E_SEEN holds the geometries seen, each once, in order.
e2e_wait_popped_up() {
    local deadline=$((SECONDS + $2)) g last="" late=0
    E2E_SEEN=""
    while :; do
        g=$(e2e_geometry "$1" 2>/dev/null)
        [[ "$g" == *" 673 411" && "$g" == "$last" ]] && return 0
        [[ "$g" == "$last" ]] || E2E_SEEN+="${E2E_SEEN:+, }${g:-none}"
        last=$g
        if ((SECONDS >= deadline)); then
            # A few looks past the deadline: to find the full size and to see it stand.
            ((++late <= 2)) || return 1
        fi
        sleep 0.15
    done
}

# ---------------------------------------------------------------- the store

# Prints the store as "section/key=value" lines, names in lower case, the last entry of a key
# winning, sorted.
e2e_store_entries() {
    awk '
        { sub(/\r$/, "") }
        /^[ \t]*[;#]/ || /^[ \t]*$/ { next }
        /^[ \t]*\[.*\][ \t]*$/ { s = $0; gsub(/^[ \t]*\[[ \t]*|[ \t]*\][ \t]*$/, "", s); s = tolower(s); next }
        index($0, "=") > 1 {
            k = substr($0, 1, index($0, "=") - 1); v = substr($0, index($0, "=") + 1)
            gsub(/^[ \t]+|[ \t]+$/, "", k); gsub(/^[ \t]+|[ \t]+$/, "", v)
            e[s "/" tolower(k)] = v
        }
        END { for (x in e) print x "=" e[x] }' "${1:-$E2E_STORE}" | LC_ALL=C sort
}

# The 99 schedule entries a first start writes, in the same form (without the start record).
e2e_default_entries() {
    local n h c
    for n in $(seq 1 24); do
        h=$(((n + 7) % 24))
        case $n in 2 | 3 | 4 | 5 | 8 | 9) c=3 ;; *) c=5 ;; esac
        printf 'time/h%d=%d\ntime/m%d=00\nnumber/number%d=%d\nsond/sond%d=4\n' "$n" "$h" "$n" "$n" "$c" "$n"
    done
    printf 'time/h25=no\ntime/m25=no\nnumber/number25=0\n'
}

# Writes a store before the program starts. Arguments: "N HOUR MINUTE COUNT LENGTH" for each
# period in use; every other period is "no". The first start counts as recorded.
e2e_write_store() {
    mkdir -p "$(dirname "$E2E_STORE")"
    local -A hour minute count length
    local period n h m c l
    for period in "$@"; do
        read -r n h m c l <<<"$period"
        hour[$n]=$h minute[$n]=$m count[$n]=$c length[$n]=$l
    done
    {
        printf '[Orvana]\nFirstStart=written by the test\n\n[Time]\n'
        for n in $(seq 1 24); do printf 'h%d=%s\n' "$n" "${hour[$n]:-no}"; done
        printf 'h25=no\n'
        for n in $(seq 1 24); do printf 'm%d=%s\n' "$n" "${minute[$n]:-00}"; done
        printf 'm25=no\n\n[Number]\n'
        for n in $(seq 1 24); do printf 'number%d=%s\n' "$n" "${count[$n]:-1}"; done
        printf 'number25=0\n\n[sond]\n'
        for n in $(seq 1 24); do printf 'sond%d=%s\n' "$n" "${length[$n]:-1}"; done
    } >"$E2E_STORE"
}

# ---------------------------------------------------------------- the schedule editor

# Command4 (6600, 5280 twips, 735 x 615) opens the editor; its pictures stand in the editor
# panel (left 120 twips, top 5 units of 5 px when open): cancel Image10 at 6600, 5040
# (540 x 570), save Image9 at 7080, 5040 (735 x 600). A slide is 100 steps, one a frame: some
# 1.7 s on a quiet machine, and much longer with several copies drawing on a busy one, so each
# click waits until the panel stands where it must. The panel has no window of its own; where
# it stands shows in three points of its column at x 530: row 28 just inside its open top
# edge, row 21 just above it, row 0. Open: row 28 covered, row 21 not (its top edge is at
# 25 px and moves in steps of 5). Out of view: none of them covered. These need ORVANA_PIXELS.
E2E_PANEL_POINTS=(530 28 530 21 530 0)
# The colours of those points of window $1 now.
e2e_panel_colours() { "$ORVANA_PIXELS" "$1" "${E2E_PANEL_POINTS[@]}"; }
e2e_panel_is() { # open | away, the colours now, the colours with the panel away
    local now=($2) away=($3)
    case $1 in
    open) [[ ${now[0]} != "${away[0]}" && ${now[1]:-} == "${away[1]:-}" ]] ;; # "unreadable": one word
    away) [[ $2 == "$3" ]] ;;
    esac
}
# Waits until the editor of window $1 is $2 (open | away), seen twice in a row; $3: the colours
# with the panel away, $4: a name for the log. At most 40 s, and a look or two after.
e2e_wait_panel() {
    local deadline=$((SECONDS + 40)) late=0 steady=0 now last="" seen=""
    while :; do
        now=$(e2e_panel_colours "$1") || now=unreadable
        [[ "$now" == "$last" ]] || seen+="${seen:+, }$now"
        last=$now
        if e2e_panel_is "$2" "$now" "$3"; then
            ((++steady < 2)) || return 0
        else
            steady=0
        fi
        if ((SECONDS >= deadline && ++late > 2)); then
            e2e_log "$4: the editor panel is not $2 after 40 s; x 530, rows 28 21 0: $seen (away: $3)"
            return 1
        fi
        sleep 0.1
    done
}
# The mouse pressed and released at $1, $2 (root coordinates), as a user clicks.
e2e_press() { timeout 5 xdotool mousemove "$1" "$2" sleep 0.1 mousedown 1 sleep 0.15 mouseup 1; }
# Opens the editor of window $1, presses its $2 picture (save | cancel) and waits until the
# editor has slid away again; $3: the colours with the panel away (e2e_panel_colours before the
# editor first opens), $4: a name for the log.
e2e_editor_press() {
    local x y
    read -r x y _ _ < <(e2e_geometry "$1")
    e2e_press $((x + 6600 / 15 + 735 / 30)) $((y + 5280 / 15 + 615 / 30)) || return 1
    e2e_wait_panel "$1" open "$3" "$4" || return 1
    case $2 in
    cancel) e2e_press $((x + (120 + 6600) / 15 + 540 / 30)) $((y + 25 + 5040 / 15 + 570 / 30)) ;;
    save) e2e_press $((x + (120 + 7080) / 15 + 735 / 30)) $((y + 25 + 5040 / 15 + 600 / 30)) ;;
    *) return 1 ;;
    esac || return 1
    e2e_wait_panel "$1" away "$3" "$4"
}

# ---------------------------------------------------------------- the line log

# The line log ($1, or the test's own) as "time event" lines with the event in a fixed form:
#   open | on | off | rts-only | dtr-only | close-off | close-on (closed with a line still asserted)
#   open-failed (the port would not open) | failed-get, failed-set, failed-bis, failed-bic (a
#   request on the control lines failed)
e2e_line_events() {
    local log=${1:-$E2E_LINE_LOG}
    [[ -f "$log" ]] || return 0
    awk '
        $2 == "open" { print $1, "open"; next }
        $2 == "lines" { r = ($3 == "rts=1"); d = ($4 == "dtr=1")
            print $1, (r && d) ? "on" : (!r && !d) ? "off" : r ? "rts-only" : "dtr-only"; next }
        $2 == "close" { print $1, ($4 == "rts=0" && $5 == "dtr=0") ? "close-off" : "close-on"; next }
        $2 == "open-failed" { print $1, "open-failed"; next }
        $2 == "lines-failed" { print $1, "failed-" substr($3, 4); next }
        { print $1, "unknown" }' "$log"
}

# Succeeds when the line log ($3, or the test's own) holds at least $2 events named $1 (named as
# e2e_line_events names them). Read by the shell itself: the waits ask it many times a second.
e2e_events_at_least() {
    local log=${3:-$E2E_LINE_LOG} time what a b c event n=0
    (($2 > 0)) || return 0
    [[ -f "$log" ]] || return 1
    while read -r time what a b c _; do
        case $what in
            open | open-failed) event=$what ;;
            lines)
                if [[ $a == rts=1 && $b == dtr=1 ]]; then event=on
                elif [[ $a != rts=1 && $b != dtr=1 ]]; then event=off
                elif [[ $a == rts=1 ]]; then event=rts-only
                else event=dtr-only; fi ;;
            close) [[ $b == rts=0 && $c == dtr=0 ]] && event=close-off || event=close-on ;;
            lines-failed) event=failed-${a:3} ;;
            *) event=unknown ;;
        esac
        [[ $event == "$1" ]] && ((++n >= $2)) && return 0
    done <"$log"
    return 1
}

# Shorter readings of a line log ($1 or $2 where shown; the test's own log when not given):
# its events, one word each, on one line; the times of the events named $1, one per line.
events() { e2e_line_events "${1:-}" | awk '{ printf "%s%s", sep, $2; sep = " " } END { print "" }'; }
times_of() { e2e_line_events "${2:-}" | awk -v kind="$1" '$2 == kind { print $1 }'; }
# Succeeds when $2 - $1 lies within [$3, $4] seconds; prints $2 - $1.
gap_within() { awk -v a="$1" -v b="$2" -v lo="$3" -v hi="$4" 'BEGIN { d = b - a; exit !(d >= lo && d <= hi) }'; }
gap() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
