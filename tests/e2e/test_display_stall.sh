#!/usr/bin/env bash
# A display that stops answering cannot hold up a bell: the X server is stopped from 5 s before
# a bell time to 10 s after it, and the bell still rings on time.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

# Period 3 at a full minute at least 20 s ahead (time to start and settle before the stall),
# two rings of one second; every other period is not in use.
now=$(date +%s)
bell=$(((now / 60 + 1) * 60))
((bell - now >= 20)) || bell=$((bell + 60))
e2e_write_store "3 $(date -d "@$bell" +%-H) $(date -d "@$bell" +%M) 2 1"
e2e_log "bell time $(date -d "@$bell" +%T), in $((bell - now)) s"

e2e_start
prog=$E2E_PID
win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window"
e2e_wait_popped_up "$win" 15 || e2e_die "the window did not pop up"
e2e_check "the port stays closed before the bell time" test -z "$(events)"

# The display stops answering 5 s before the bell and comes back 10 s after it.
stop_at=$((bell - 5))
(($(date +%s) < stop_at)) || e2e_die "started too late to stop the display before the bell"
while (($(date +%s) < stop_at)); do sleep 0.05; done
kill -STOP "$E2E_XVFB_PID" || e2e_die "could not stop the X server"
e2e_log "X server stopped"
while (($(date +%s) < bell + 10)); do sleep 0.1; done
e2e_log "line log while the display was stopped: $(events)"
stalled_events=$(events)
kill -CONT "$E2E_XVFB_PID"
e2e_log "X server resumed"

cycle="open rts-only on dtr-only off close-off"
e2e_check "both rings happened while the display was stopped ($stalled_events)" \
    test "$stalled_events" == "$cycle $cycle"
mapfile -t on < <(times_of on)
mapfile -t off < <(times_of off)
e2e_log "bell $bell; on ${on[0]} off ${off[0]} on ${on[1]} off ${off[1]}"
e2e_check "the first ring starts 1 s after the bell second ($(gap "$bell" "${on[0]}") s)" gap_within "$bell" "${on[0]}" 0.8 1.6
e2e_check "the first ring lasts 1 s ($(gap "${on[0]}" "${off[0]}") s)" gap_within "${on[0]}" "${off[0]}" 0.8 1.2
e2e_check "1 s of silence between the rings ($(gap "${off[0]}" "${on[1]}") s)" gap_within "${off[0]}" "${on[1]}" 0.8 1.2
e2e_check "the second ring lasts 1 s ($(gap "${on[1]}" "${off[1]}") s)" gap_within "${on[1]}" "${off[1]}" 0.8 1.2

# The window catches up with the display, and the program ends as usual.
e2e_check "the program still runs" e2e_running "$prog"
kill -TERM "$prog"
e2e_wait_exit "$prog" 15 || e2e_die "the program did not end within 15 s of SIGTERM"
e2e_check "SIGTERM: status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_check "and the port was not touched again ($(events))" test "$(events)" == "$cycle $cycle"
e2e_log "passed"
