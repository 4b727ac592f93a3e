#!/usr/bin/env bash
# The emergency bell pressed while the window folds away after a ring, and held until the window
# has gone: the bell rings from the press and is off by the time the window is hidden; the
# release, which then reaches no window, changes nothing.
#
# The button passes under a still mouse in a few frames of the fold-away, so the press is made
# by a small helper (ORVANA_PRESS_ON_FOLD, tests/e2e/press_on_fold.c) that reacts to the
# window's first shrinking step.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

[[ -n "${ORVANA_PRESS_ON_FOLD:-}" && -x "$ORVANA_PRESS_ON_FOLD" ]] ||
    e2e_die "ORVANA_PRESS_ON_FOLD does not name the press helper"

# Period 3 at the next full minute (or the one after, so that the program has time to start and
# pop up), one ring of one second: the line goes on at T+1, off at T+2, and the window starts
# to fold away at T+2.
now=$(date +%s)
bell=$(((now / 60 + 1) * 60))
((bell - now >= 15)) || bell=$((bell + 60))
e2e_write_store "3 $(date -d "@$bell" +%-H) $(date -d "@$bell" +%M) 1 1"
e2e_log "bell time $(date -d "@$bell" +%T), in $((bell - now)) s"

e2e_start
prog=$E2E_PID
win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window"
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up; seen: $E2E_SEEN"

# The emergency bell, Command3: 4800, 5280 twips, 735 x 615, in a window 6165 twips high at
# full size. The press goes near the button's top edge, the last part of it the shrinking
# window clips, and halfway across.
full=$((6165 / 15))
px=$((4800 / 15 + 735 / 30))
py=$((5280 / 15 + 3))
release_at=$((bell + 5))
helper_out=$E2E_TMP/press.out
: >"$helper_out"
"$ORVANA_PRESS_ON_FOLD" "$win" "$full" "$px" "$py" "$release_at" $((bell + 15 - $(date +%s))) >"$helper_out" 2>&1 &
helper=$!
E2E_PIDS+=("$helper")
helper_seen() { tr '\n' ';' <"$helper_out"; }
deadline=$((SECONDS + 10))
until grep -q '^ready ' "$helper_out"; do
    e2e_running "$helper" || e2e_die "the press helper ended before it was ready: $(helper_seen)"
    ((SECONDS < deadline)) || e2e_die "the press helper was not ready within 10 s"
    sleep 0.05
done
ready=$(awk '$1 == "ready" { print $2 }' "$helper_out")
gap_within "$ready" "$((bell + 2))" 0.5 1000 ||
    e2e_die "the press helper got ready only $(gap "$ready" "$((bell + 2))") s before the fold-away"

# The helper presses, waits for the window to go, releases at T+5 and ends.
e2e_wait_exit "$helper" $((release_at + 40 - $(date +%s))) || e2e_die "the press helper did not end: $(helper_seen)"
((E2E_STATUS == 0)) || e2e_die "the press helper failed (status $E2E_STATUS): $(helper_seen); line log: $(events)"
read -r _ pressed press_x press_y _ _ _ press_h < <(grep '^press ' "$helper_out")
unmapped=$(awk '$1 == "unmap" { print $2 }' "$helper_out")
released=$(awk '$1 == "release" { print $2 }' "$helper_out")
[[ -n "$pressed" && -n "$unmapped" && -n "$released" ]] || e2e_die "the press helper reported: $(helper_seen)"
e2e_log "pressed at $press_x,$press_y $(gap "$((bell + 2))" "$pressed") s after T+2, the window $press_h px high;" \
    "hidden $(gap "$pressed" "$unmapped") s later; released at T+$(gap "$bell" "$released") s"

sleep 1.5 # anything the release set off would come within a frame or two
e2e_log "line log: $(events)"
(($(times_of on | wc -l) >= 2)) ||
    e2e_die "the press did not ring the bell (did it miss the button?); the press helper saw: $(helper_seen)"
cycle="open rts-only on dtr-only off close-off"
e2e_check "the ring, then the press: each opens the port, asserts RTS and DTR, clears both and closes it" \
    test "$(events)" == "$cycle $cycle"

mapfile -t on < <(times_of on)
mapfile -t off < <(times_of off)
last=$(e2e_line_events | awk 'END { print $1 }')
e2e_log "bell $bell; ring on ${on[0]} off ${off[0]}; press $pressed, on ${on[1]}, off ${off[1]}; hidden $unmapped; released $released"
e2e_check "the ring is over before the press ($(gap "${off[0]}" "$pressed") s)" gap_within "${off[0]}" "$pressed" 0 1000
e2e_check "the press turns the bell on ($(gap "$pressed" "${on[1]}") s after it)" gap_within "$pressed" "${on[1]}" 0 1
# The window is hidden (the unmap sent) a moment before its buttons are told; a held press ends
# there, before the release at T+5 could end it.
e2e_check "the bell is off when the window is hidden ($(gap "$unmapped" "${off[1]}") s after it)" \
    gap_within "$unmapped" "${off[1]}" -1000 0.5
e2e_check "the release changes nothing: no line event after it (last $(gap "$released" "$last") s from it)" \
    gap_within "$last" "$released" 0 1000
e2e_log "passed"
