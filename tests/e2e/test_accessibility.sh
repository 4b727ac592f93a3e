#!/usr/bin/env bash
# The program as a screen reader sees it, on a private accessibility bus (at-spi) beside a
# private session bus: what it is told, the Tab chain with the panels put away and in their
# places (no stop off the window, on a panel put away or under a panel), and Press on the two
# hold buttons: 2 s of ringing, 2 s again from a further Press, nothing from a button out of
# sight. The reading and the presses are tests/e2e/atspi_client.py's; the edges are checked here.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

python=/usr/bin/python3
"$python" -c 'import pyatspi, dbus' 2>/dev/null ||
    e2e_die "python3-pyatspi or python3-dbus is missing (scripts/setup.sh --tests installs them)"

# The session bus, and on it the accessibility bus as a desktop provides it: the bus launcher
# (org.a11y.Bus) with a screen reader said to run, its bus daemon and the registry the clients
# meet at. Every process of it is ended with the test, by its id.
command -v dbus-daemon >/dev/null || e2e_die "dbus-daemon is missing (scripts/setup.sh --tests installs it)"
launcher=/usr/libexec/at-spi-bus-launcher
[[ -x "$launcher" ]] || e2e_die "$launcher is missing (at-spi2-core; scripts/setup.sh --tests installs it)"
e2e_start_session_bus
export DBUS_SESSION_BUS_ADDRESS=$E2E_BUS
unset AT_SPI_BUS_ADDRESS
export GSETTINGS_BACKEND=memory # the launcher keeps the switches to itself
"$launcher" --launch-immediately --a11y=1 --screen-reader=1 >"$E2E_TMP/launcher.log" 2>&1 &
launcher_pid=$!
E2E_PIDS+=("$launcher_pid")
a11y_address() {
    A11Y_BUS=$("$python" -c 'import dbus
print(dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus"))' 2>/dev/null) &&
        [[ -n "$A11Y_BUS" ]]
}
A11Y_BUS=""
e2e_wait_for 15 "the accessibility bus is up" a11y_address
# The registry, started on the accessibility bus as a screen reader would have it started.
"$python" -c 'import dbus, sys
dbus.bus.BusConnection(sys.argv[1]).start_service_by_name("org.a11y.atspi.Registry")' "$A11Y_BUS" ||
    e2e_die "the accessibility registry did not start: $(cat "$E2E_TMP/launcher.log")"
for pid in $(pgrep -P "$launcher_pid"); do
    E2E_PIDS+=("$pid")
    for child in $(pgrep -P "$pid"); do E2E_PIDS+=("$child"); done
done
e2e_log "accessibility bus $A11Y_BUS; its processes: ${E2E_PIDS[*]}"

# No bell time: nothing rings but the presses.
e2e_write_store
e2e_start
prog=$E2E_PID
win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window"
e2e_wait_popped_up "$win" 20 || e2e_die "the window did not pop up; seen: $E2E_SEEN"
timeout 5 xdotool windowfocus --sync "$win" || e2e_die "could not give the window the keyboard"

client_out=$E2E_TMP/client.out
status=0
timeout 300 "$python" "$(dirname "$E2E_SCRIPT")/atspi_client.py" >"$client_out" 2>&1 || status=$?
while IFS= read -r line; do e2e_log "reader: $line"; done <"$client_out"
((status == 0)) || e2e_die "the screen reader's view failed (status $status); program's output: $(tail -n 5 "$E2E_OUT" | tr '\n' ';')"

# The presses against the line: the emergency bell 2 s; then from the first of two presses 1 s
# apart to 2 s after the second; the line test 2 s. Nothing from the presses out of sight.
sleep 0.5
pressed() { awk -v b="$1" '$1 == "press" && $2 == b { print $3 }' "$client_out"; }
cycle="open rts-only on dtr-only off close-off"
e2e_check "three rings, each one on and one off edge ($(events))" test "$(events)" == "$cycle $cycle $cycle"
mapfile -t on < <(times_of on)
mapfile -t off < <(times_of off)
check_ring() { # ring index, the press that began it, the press its 2 s count from, a name
    local i=$1 began=$2 last=$3
    e2e_check "$4: on $(gap "$began" "${on[i]}") s after the Press" gap_within "$began" "${on[i]}" 0 0.5
    e2e_check "$4: off $(gap "$last" "${off[i]}") s after the last Press" gap_within "$last" "${off[i]}" 1.95 2.6
}
check_ring 0 "$(pressed emergency)" "$(pressed emergency)" "emergency bell"
check_ring 1 "$(pressed emergency-first)" "$(pressed emergency-again)" "emergency bell pressed again within the 2 s"
check_ring 2 "$(pressed line-test)" "$(pressed line-test)" "line test"
e2e_check "the program still runs" e2e_running "$prog"
e2e_log "passed"
