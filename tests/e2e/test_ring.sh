#!/usr/bin/env bash
# A bell time reached on the real clock rings through serial port 1; the program asked to stop
# in the middle of a ring leaves the bell off. The machine has a real-time broker (a stand-in on
# a private system bus, applying what it grants): the program asks it once, for its bell's thread
# alone, within the broker's maximum, says nothing of it, and rings at that priority.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

# ---------------------------------------------------------------- a bell time on the clock

# Period 3 at the next full minute at least 30 s away (a busy machine has taken 19 s to show the
# window and answer the checks below), two rings of one second; every other period is not in use.
now=$(date +%s)
bell=$(((now / 60 + 1) * 60))
((bell - now >= 30)) || bell=$((bell + 60))
hour=$(date -d "@$bell" +%-H)
minute=$(date -d "@$bell" +%M)
e2e_write_store "3 $hour $minute 2 1"
e2e_log "bell time $hour:$minute:00, in $((bell - now)) s"

e2e_start_realtime_broker --apply --max-priority 20
e2e_start
prog=$E2E_PID
e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20 >/dev/null || e2e_die "no main window"
# The steps before the bell must end before it, or what follows would judge the test's delay.
before_bell() {
    (($(date +%s) < bell)) || e2e_die "$1 took until after the bell time ($hour:$minute:00): the test ran late, not the program"
}
before_bell "the start"
e2e_check "the port stays closed before the bell time" test -z "$(events)"

# The broker's record: "<pid> <thread> <priority> <verdict>".
e2e_wait_for 10 "the program asked the real-time broker" test -s "$E2E_RTKIT_LOG"
read -r asker thread priority verdict why <"$E2E_RTKIT_LOG"
e2e_log "the broker was asked: $(cat "$E2E_RTKIT_LOG")"
e2e_check "by the program's own process ($asker, the program is $prog)" test "$asker" == "$prog"
e2e_check "for its bell's thread ($thread: $(cat "/proc/$prog/task/$thread/comm" 2>/dev/null))" \
    test "$(cat "/proc/$prog/task/$thread/comm" 2>/dev/null)" == bell
e2e_check "at a priority within the broker's maximum ($priority)" test "$priority" -ge 1 -a "$priority" -le 20
e2e_check "and was granted it ($verdict${why:+ $why})" test "$verdict" == applied
e2e_check "the bell's thread runs at it ($(chrt -p "$thread" | tr '\n' ' '))" \
    bash -c 'chrt -p "$1" | grep -q "policy: SCHED_RR|SCHED_RESET_ON_FORK$" && chrt -p "$1" | grep -q "priority: $2$"' _ "$thread" "$priority"
e2e_check "the window's thread stays at normal priority ($(chrt -p "$prog" | head -n1))" \
    bash -c 'chrt -p "$1" | grep -q "policy: SCHED_OTHER$"' _ "$prog"
before_bell "the checks of the broker"

# The cycle ends 4 s after the bell time; wait for its last close, at most 80 s in all.
deadline=$((SECONDS + 80))
until e2e_events_at_least close-off 2; do
    ((SECONDS < deadline)) || e2e_die "no two complete rings within 80 s; line log: $(events)"
    e2e_running "$prog" || e2e_die "the program ended while waiting for the bell"
    sleep 0.2
done
sleep 2.5 # anything more would come within a second or two
e2e_log "line log: $(events)"
cycle="open rts-only on dtr-only off close-off"
e2e_check "two rings, each opening the port, asserting RTS and DTR, clearing both and closing it" \
    test "$(events)" == "$cycle $cycle"

mapfile -t on < <(times_of on)
mapfile -t off < <(times_of off)
mapfile -t opened < <(times_of open)
mapfile -t closed < <(times_of close-off)
e2e_log "bell $bell; on ${on[0]} off ${off[0]} on ${on[1]} off ${off[1]}"
e2e_check "the first ring starts 1 s after the bell second ($(gap "$bell" "${on[0]}") s)" gap_within "$bell" "${on[0]}" 0.8 1.6
e2e_check "the first ring lasts 1 s ($(gap "${on[0]}" "${off[0]}") s)" gap_within "${on[0]}" "${off[0]}" 0.8 1.2
e2e_check "1 s of silence between the rings ($(gap "${off[0]}" "${on[1]}") s)" gap_within "${off[0]}" "${on[1]}" 0.8 1.2
e2e_check "the second ring lasts 1 s ($(gap "${on[1]}" "${off[1]}") s)" gap_within "${on[1]}" "${off[1]}" 0.8 1.2
for i in 0 1; do
    e2e_check "ring $((i + 1)): the port is open only around the ring" \
        bash -c 'awk -v o="$1" -v a="$2" -v b="$3" -v c="$4" "BEGIN { exit !(a - o < 0.1 && c - b < 0.1) }"' _ \
        "${opened[$i]}" "${on[$i]}" "${off[$i]}" "${closed[$i]}"
done

kill -TERM "$prog"
e2e_wait_exit "$prog" 10 || e2e_die "the program did not end within 10 s of SIGTERM"
e2e_check "SIGTERM after the cycle: status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_check "the broker was asked once in all ($(cat "$E2E_RTKIT_LOG"))" test "$(grep -c "^$prog " "$E2E_RTKIT_LOG")" -eq 1
e2e_check "and the program said nothing of priorities or the bus ($(grep -iE 'priority|dbus|realtime' "$E2E_OUT"))" \
    bash -c '! grep -qiE "priority|dbus|realtime" "$1"' _ "$E2E_OUT"
e2e_check "and the port was not touched again" test "$(events)" == "$cycle $cycle"

# ---------------------------------------------------------------- stopped while ringing

: >"$E2E_LINE_LOG"
e2e_start
prog=$E2E_PID
win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window on the second start"
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up"
read -r x y _ _ < <(e2e_geometry "$win")
# The emergency bell, Command3: 4800, 5280 twips, 735 x 615; held down by the mouse.
bx=$((x + 4800 / 15 + 735 / 30))
by=$((y + 5280 / 15 + 615 / 30))
timeout 5 xdotool mousemove --sync "$bx" "$by" || e2e_die "could not move the mouse"
timeout 5 xdotool mousedown 1 || e2e_die "could not press the mouse button"
deadline=$((SECONDS + 5))
until [[ -n $(times_of on) ]]; do
    ((SECONDS < deadline)) || e2e_die "holding the emergency bell asserts no line: $(events)"
    sleep 0.05
done
sleep 1.5
e2e_check "the bell stays on while the button is held" test "$(events)" == "open rts-only on"

kill -TERM "$prog"
e2e_wait_exit "$prog" 10 || e2e_die "the program did not end within 10 s of SIGTERM while ringing"
timeout 5 xdotool mouseup 1
e2e_log "line log: $(events)"
e2e_check "SIGTERM while ringing: status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_check "SIGTERM while ringing: both lines cleared, then the port closed" \
    test "$(events)" == "open rts-only on dtr-only off close-off"
e2e_log "passed"
