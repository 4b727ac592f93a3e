#!/usr/bin/env bash
# Where there is no notification area (this X server has none), a window that has folded away
# after a bell comes back when the program is started again: the second copy still says that the
# program is already running, and ends.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

# One bell, a second long, at the first full minute at least 15 s away.
now=$(date +%s)
bell=$(((now / 60 + 1) * 60))
((bell - now >= 15)) || bell=$((bell + 60))
e2e_write_store "4 $(date -d "@$bell" '+%-H %M') 1 1"

e2e_start
first=$E2E_PID
win=$(e2e_wait_window "$first" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window: $(cat "$E2E_OUT")"
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up at the start"

# The socket the second copy knocks on: this user's alone.
door=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '*.door')
e2e_check "the running copy listens beside its lock ($door)" test -S "$door"
e2e_check "only its user may reach it (mode $(stat -c %a "$door"))" test $((0$(stat -c %a "$door") & 077)) -eq 0

# The bell rings, and the window folds away after it.
deadline=$((bell + 40))
while [[ -n "$(e2e_windows "$first" "$E2E_MAIN_WINDOW")" ]]; do
    (($(date +%s) < deadline)) || e2e_die "the window did not fold away after the bell"
    sleep 0.2
done
e2e_check "the bell rang once" test "$(events)" == "open rts-only on dtr-only off close-off"
e2e_log "folded away at $(date +%T.%3N)"

e2e_start
second=$E2E_PID
win=$(e2e_wait_window "$first" "$E2E_MAIN_WINDOW" 10) || e2e_die "a second start did not bring the window back"
e2e_wait_popped_up "$win" 10 || e2e_die "the window came back but did not pop up: $E2E_SEEN"
read -r x y w h < <(e2e_geometry "$win")
e2e_check "it stands at its place, 188, 80 (is $x, $y)" test "$x" -eq 188 -a "$y" -eq 80

box=$(e2e_wait_window "$second" '^Orvana$' 20) || e2e_die "the second copy did not say that the program runs"
timeout 5 xdotool windowfocus --sync "$box" || e2e_die "could not focus the second copy's message"
timeout 5 xdotool key Return || e2e_die "could not press Return"
e2e_wait_exit "$second" 10 || e2e_die "the second copy did not end after its message was answered"
e2e_check "the second copy ends with status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_check "the first copy runs on" e2e_running "$first"
e2e_check "no further ring" test "$(events)" == "open rts-only on dtr-only off close-off"
e2e_log "passed"
