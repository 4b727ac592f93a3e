#!/usr/bin/env bash
# First start on an empty store, then a second start on the same store.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

[[ ! -e "$E2E_STORE" ]] || e2e_die "the store exists before the first start"
e2e_clear_of_full_hour 45

e2e_start
first=$E2E_PID
win=$(e2e_wait_window "$first" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window after 20 s: $(cat "$E2E_TMP"/orvana.0.out)"
e2e_log "main window $win"

# The first start has written the whole default schedule and the record of the start.
e2e_check "the store file exists" test -f "$E2E_STORE"
expected=$(e2e_default_entries | LC_ALL=C sort)
schedule=$(e2e_store_entries | grep -v '^orvana/')
if [[ "$schedule" != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$schedule") >&2
    e2e_die "the store does not hold exactly the default schedule"
fi
e2e_check "the store holds 99 schedule keys" test "$(wc -l <<<"$schedule")" -eq 99
e2e_check "the store has no length key for the shutdown slot" bash -c "! grep -qi '^sond25=' \"\$1\"" _ "$E2E_STORE"
e2e_check "the first start is recorded" grep -q '^orvana/firststart=.' <(e2e_store_entries)

# The window: mapped, 673 px wide, without decorations, no task-bar entry, popping up to its
# full size of 673 x 411 at 188, 80.
e2e_check "the main window is viewable" grep -q 'Map State: IsViewable' <(xwininfo -id "$win")
read -r x y w h < <(e2e_geometry "$win")
e2e_check "the main window is 673 px wide (is $w)" test "$w" -eq 673
hints=$(xprop -id "$win" _MOTIF_WM_HINTS)
e2e_log "$hints"
# flags, functions, decorations, ...: the decorations flag is set and no decoration is asked for.
IFS=', ' read -r flags _ decorations _ <<<"${hints#*= }"
e2e_check "the main window asks for no decorations" test $((flags & 2)) -ne 0 -a $((decorations)) -eq 0
e2e_check "the main window is a tool window (no task-bar button)" \
    grep -Eq '_NET_WM_WINDOW_TYPE_UTILITY|_NET_WM_STATE_SKIP_TASKBAR' <(xprop -id "$win" _NET_WM_WINDOW_TYPE _NET_WM_STATE)
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not grow to 673 x 411: $(e2e_geometry "$win")"
read -r x y w h < <(e2e_geometry "$win")
e2e_check "the popped-up window stands at 188, 80 (is $x, $y)" test "$x" -eq 188 -a "$y" -eq 80

# Stop it the way a session ends it, then start again on the same store.
kill -TERM "$first"
e2e_wait_exit "$first" 10 || e2e_die "the program did not end within 10 s of SIGTERM"
e2e_check "SIGTERM ends the program with status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0

before=$(stat -c '%i %s %Y' "$E2E_STORE")
bytes=$(sha256sum <"$E2E_STORE")
e2e_start
second=$E2E_PID
win=$(e2e_wait_window "$second" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window on the second start"
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up on the second start"
e2e_check "the second start leaves the store file as it was (same file, same bytes)" \
    test "$(stat -c '%i %s %Y' "$E2E_STORE")" == "$before" -a "$(sha256sum <"$E2E_STORE")" == "$bytes"
e2e_check "no temporary store file is left behind" \
    test -z "$(find "$(dirname "$E2E_STORE")" -name '.settings.ini.*')"
e2e_log "passed"
