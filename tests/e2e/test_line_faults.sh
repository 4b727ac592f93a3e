#!/usr/bin/env bash
# The bell line when things go wrong around it: the program stopped by a signal in the middle of
# a ring, killed outright in the middle of a ring, and serial port 1 missing, busy, or refusing
# every change of its control lines while bell times come.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

has_event() { [[ -n $(times_of "$1" "${2:-}") ]]; }
# Succeeds when the log holds at least $2 events named $1 (read anew at every call).
at_least() { e2e_events_at_least "$1" "$2"; }
# Succeeds when every time in the list $1 lies within [-0.2, +0.6] s of the instant of the
# same rank in the list $2 (whitespace-separated seconds), and both lists are as long.
on_time() {
    awk -v got="$1" -v want="$2" 'BEGIN {
        n = split(got, g, " "); m = split(want, w, " ")
        if (n != m) exit 1
        for (i = 1; i <= n; i++) { d = g[i] - w[i]; if (d < -0.2 || d > 0.6) exit 1 }
    }'
}
flat() { tr '\n' ' ' | sed 's/ $//'; }
offsets() { # the times of list $1 as offsets from $2, for the log
    awk -v got="$1" -v base="$2" 'BEGIN { n = split(got, g, " "); for (i = 1; i <= n; i++) printf "%s%+.3f", (i > 1 ? " " : ""), g[i] - base }'
}

# Holds the emergency bell (Command3: 4800, 5280 twips, 735 x 615) of window $1 down.
press_emergency() {
    local x y
    read -r x y _ _ < <(e2e_geometry "$1")
    # (a move with --sync waits for motion: start from elsewhere)
    timeout 5 xdotool mousemove 0 0 || e2e_die "could not move the mouse"
    timeout 5 xdotool mousemove --sync $((x + 4800 / 15 + 735 / 30)) $((y + 5280 / 15 + 615 / 30)) ||
        e2e_die "could not move the mouse"
    timeout 5 xdotool mousedown 1 || e2e_die "could not press the mouse button"
}
release_mouse() { timeout 5 xdotool mouseup 1; }

# ---------------------------------------------------------------- bell times for the port faults

# Each fault runs in a copy of its own on a second display (so that its pop-ups never cover the
# window clicked below), with its own store, line log and lock directories: all ring at once.
# Period 2 at the next full minute rings 3 x 1 s; period 5 a minute later rings 2 x 2 s.
e2e_extra_display
fault_display=$E2E_NEW_DISPLAY

now=$(date +%s)
bell=$(((now / 60 + 1) * 60))
# Four copies start before it, each on a display; on a busy machine that takes half a minute.
((bell - now >= 40)) || bell=$((bell + 60))
later=$((bell + 60))
hm() { date -d "@$1" '+%-H %M'; }
e2e_log "bell times $(date -d "@$bell" +%T) and $(date -d "@$later" +%T), the first in $((bell - now)) s"

declare -A pid_of
# A working port, and SIGTERM one second into the first ring of the bell time (3 x 4 s), while
# the question whether to stop the program (Command8) stands open, on a display of its own. The
# ring is long enough that a busy machine, slow to send the signal or to act on it, still
# leaves the signal's effect well apart from the ring's own end.
e2e_extra_display
term_display=$E2E_NEW_DISPLAY
dir=$E2E_TMP/term
mkdir -p "$dir"
E2E_STORE=$(e2e_store_of "$dir") e2e_write_store "2 $(hm "$bell") 3 4"
e2e_start_apart "$dir" "DISPLAY=$term_display"
pid_of[term]=$E2E_PID
win=$(DISPLAY=$term_display e2e_wait_window "${pid_of[term]}" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window"
DISPLAY=$term_display e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up"
read -r x y _ _ < <(DISPLAY=$term_display e2e_geometry "$win")
DISPLAY=$term_display timeout 5 xdotool mousemove $((x + 9120 / 15 + 735 / 30)) $((y + 5280 / 15 + 615 / 30)) \
    sleep 0.1 click 1 || e2e_die "could not click Command8"
DISPLAY=$term_display e2e_wait_window "${pid_of[term]}" '^ยืนยัน$' 10 >/dev/null || e2e_die "Command8 asks no confirmation"
for mode in missing busy fail; do
    dir=$E2E_TMP/$mode
    mkdir -p "$dir"
    E2E_STORE=$(e2e_store_of "$dir") e2e_write_store "2 $(hm "$bell") 3 1" "5 $(hm "$later") 2 2"
    e2e_start_apart "$dir" "DISPLAY=$fault_display" "FAKE_TTY_MODE=$mode"
    pid_of[$mode]=$E2E_PID
done
(($(date +%s) < bell - 1)) || e2e_die "the copies started only $(($(date +%s) - bell)) s after the first bell time"
(
    # The signal about a second into the ring (the waits are bounded: the test ends in any case).
    deadline=$((SECONDS + bell - $(date +%s) + 30))
    until has_event on "$E2E_TMP/term/line.log"; do
        ((SECONDS < deadline)) || exit 0
        sleep 0.05
    done
    # The question is looked for first: on a busy machine the look itself can take a second.
    DISPLAY=$term_display e2e_windows "${pid_of[term]}" '^ยืนยัน$' >"$E2E_TMP/term/asking"
    sleep 0.5
    date +%s.%N >"$E2E_TMP/term/signalled"
    kill -TERM "${pid_of[term]}"
) &
E2E_PIDS+=("$!")

# ---------------------------------------------------------------- signals while the bell is held

# Meanwhile, on the main display: no bell time at all, the emergency bell held down.
e2e_write_store
for sig in INT HUP; do
    : >"$E2E_LINE_LOG"
    e2e_start
    prog=$E2E_PID
    win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window"
    e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up"
    press_emergency "$win"
    e2e_wait_until 5 has_event on || e2e_die "holding the emergency bell asserts no line: $(events)"
    sleep 0.5
    kill -"$sig" "$prog"
    e2e_wait_exit "$prog" 10 || e2e_die "the program did not end within 10 s of SIG$sig while ringing"
    release_mouse
    e2e_check "SIG$sig while ringing: status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
    e2e_check "SIG$sig while ringing: both lines cleared, then the port closed ($(events))" \
        test "$(events)" == "open rts-only on dtr-only off close-off"
done

# ---------------------------------------------------------------- killed while the bell is held

: >"$E2E_LINE_LOG"
e2e_start
prog=$E2E_PID
win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window"
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up"
press_emergency "$win"
e2e_wait_until 5 has_event on || e2e_die "holding the emergency bell asserts no line: $(events)"
pty=$(awk '$2 == "open" { for (i = 3; i <= NF; i++) if ($i ~ /^pty=/) p = substr($i, 5) } END { print p }' "$E2E_LINE_LOG")
[[ -n "$pty" && -e "$pty" ]] || e2e_die "the line log names no pseudo-terminal for the port"
# Nothing runs in a process killed outright; what drops a real port's lines then is the
# kernel's last close, which does so only when the port is set to hang up on close.
settings=$(timeout 5 stty -F "$pty" -a) || e2e_die "could not read the port's settings"
e2e_log "port settings: $(tr "\n" " " <<<"$settings")"
e2e_check "the port the program holds is set to hang up (drop RTS and DTR) on its last close" \
    grep -Eq '(^|[^-])hupcl' <<<"$settings"
kill -KILL "$prog"
e2e_wait_exit "$prog" 10 || e2e_die "the program did not end on SIGKILL"
release_mouse
e2e_check "SIGKILL: the process is gone (status $E2E_STATUS)" test "$E2E_STATUS" -eq 137
e2e_check "SIGKILL: no close could be logged, the last event is the bell on ($(events))" \
    test "$(events)" == "open rts-only on"
e2e_check "SIGKILL: the kernel released the port ($pty is gone)" e2e_wait_until 5 test ! -e "$pty"
if compgen -G '/run/lock/LCK..ttyS0' >/dev/null; then
    e2e_log "a lock file of the killed copy is left: $(cat /run/lock/LCK..ttyS0 | tr -s ' \n' ' ')"
fi
# A new start opens the port and rings normally, left lock file or not.
e2e_start
prog=$E2E_PID
win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window after the kill"
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up after the kill"
press_emergency "$win"
e2e_wait_until 5 at_least on 2 || e2e_die "the new start does not ring: $(events)"
sleep 0.5
release_mouse
e2e_wait_until 5 has_event close-off || e2e_die "the release does not stop the bell: $(events)"
e2e_check "after the kill a new start rings and stops normally ($(events))" \
    test "$(events)" == "open rts-only on open rts-only on dtr-only off close-off"
kill -TERM "$prog"
e2e_wait_exit "$prog" 10 || e2e_die "the new start did not end on SIGTERM"

# ---------------------------------------------------------------- the port faults

wait_for_clock() { # until the clock reaches $1 (seconds since the epoch), at most 150 s
    local deadline=$((SECONDS + 150))
    while (($(date +%s) < $1)); do
        ((SECONDS < deadline)) || e2e_die "waited too long for $(date -d "@$1" +%T)"
        sleep 0.2
    done
}
wait_for_clock $((later + 9)) # the later cycle lasts 6 s
starts="$((bell + 1)) $((bell + 3)) $((bell + 5)) $((later + 1)) $((later + 4))"
ends="$((bell + 2)) $((bell + 4)) $((bell + 6)) $((later + 3)) $((later + 6))"

for mode in missing busy; do
    log=$E2E_TMP/$mode/line.log
    e2e_log "$mode: $(events "$log") at $(offsets "$(times_of open-failed "$log" | flat)" "$bell")"
    e2e_check "$mode port: every ring of both bell times tries to open it, and nothing else happens" \
        test "$(events "$log")" == "$(printf 'open-failed %.0s' 1 2 3 4 5 | sed 's/ $//')"
    e2e_check "$mode port: each try at the second its ring starts" on_time "$(times_of open-failed "$log" | flat)" "$starts"
done

log=$E2E_TMP/fail/line.log
e2e_log "fail: opened at $(offsets "$(times_of open "$log" | flat)" "$bell"), closed at $(offsets "$(times_of close-off "$log" | flat)" "$bell")"
e2e_check "failing lines: every ring opens the port at the second it starts" on_time "$(times_of open "$log" | flat)" "$starts"
e2e_check "failing lines: and closes it at the second it ends" on_time "$(times_of close-off "$log" | flat)" "$ends"
# Within every ring: RTS and DTR asked on, then RTS and DTR asked off.
rings=$(awk '
    $2 == "open" { asked = "" }
    $2 == "lines-failed" && $3 != "op=get" { asked = asked " " substr($3, 4) ":" $4 ":" $5 }
    $2 == "close" { print asked }' "$log" | sort | uniq -c | sed 's/^ *//')
e2e_log "failing lines, requests per ring: $rings"
e2e_check "failing lines: each of the 5 rings asked for RTS on, DTR on, RTS off, DTR off" \
    test "$rings" == "5  bis:rts=1:dtr=0 bis:rts=0:dtr=1 bic:rts=1:dtr=0 bic:rts=0:dtr=1"

folded_away() { [[ -z $(DISPLAY=$fault_display e2e_windows "$1" "$E2E_MAIN_WINDOW") ]]; }
for mode in missing busy fail; do
    pid=${pid_of[$mode]}
    e2e_check "$mode port: the program still runs" e2e_running "$pid"
    e2e_check "$mode port: its window folds away after the cycle" \
        e2e_wait_until 20 folded_away "$pid"
    kill -TERM "$pid"
    e2e_wait_exit "$pid" 10 || e2e_die "$mode port: the program did not end on SIGTERM"
    e2e_check "$mode port: SIGTERM ends it with status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
done

log=$E2E_TMP/term/line.log
e2e_wait_exit "${pid_of[term]}" 10 || e2e_die "SIGTERM during the scheduled ring did not end the program"
e2e_check "SIGTERM during a scheduled ring, the stop question open: status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_check "SIGTERM during a scheduled ring: the lines cleared, the port closed, nothing after ($(events "$log"))" \
    test "$(events "$log")" == "open rts-only on dtr-only off close-off"
e2e_check "SIGTERM during a scheduled ring: the question was still open then" \
    test -n "$(cat "$E2E_TMP/term/asking")"
signalled=$(cat "$E2E_TMP/term/signalled")
on=$(times_of on "$log")
# Up to 2.5 s in, the ring's own end (at 4 s) comes 1.5 s or more after the signal: an end within
# the second after it is the signal's.
awk -v s="$signalled" -v on="$on" 'BEGIN { exit !(s - on <= 2.5) }' ||
    e2e_die "the signal came $(awk -v s="$signalled" -v on="$on" 'BEGIN { print s - on }') s into the 4 s ring: too late to tell its effect from the ring's end"
e2e_check "SIGTERM during a scheduled ring: the bell stopped at the signal, not at the ring's end" \
    awk -v s="$signalled" -v off="$(times_of off "$log")" 'BEGIN { exit !(off - s >= 0 && off - s < 1) }'
e2e_log "passed"
