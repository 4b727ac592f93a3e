#!/usr/bin/env bash
# The notification-area icon in a real notification area (trayer): hide into it, bring the
# window back with a double click or the secondary button, leave through the stop button.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"
e2e_start_trayer
tray=$E2E_TRAY
panel=$E2E_TRAY_PANEL

# The program's window that sits inside the notification area, if any.
icon_window() { e2e_tray_icons "$1" "$panel" | head -n1 | grep .; }
shown() { [[ -n $(e2e_windows "$prog" "$E2E_MAIN_WINDOW") ]]; }
hidden() { ! shown; }
has_icon() { icon_window "$prog" >/dev/null; }
no_icon() { ! has_icon; }
asking() { [[ -n $(e2e_windows "$prog" '^ยืนยัน$') ]]; }
not_asking() { ! asking; }
click_at() { # x y [button [repeat]]
    timeout 5 xdotool mousemove "$1" "$2" sleep 0.1 || e2e_die "could not move the mouse"
    timeout 5 xdotool click --repeat "${4:-1}" --delay 120 "${3:-1}" || e2e_die "could not click"
}
# Clicks the main window's picture button whose left edge is at $1 twips (top 5280, 735 x 615).
click_button() {
    local x y
    read -r x y _ _ < <(e2e_geometry "$win")
    click_at $((x + $1 / 15 + 735 / 30)) $((y + 5280 / 15 + 615 / 30))
}
click_icon() { # button repeat
    local x y w h
    read -r x y w h < <(e2e_geometry "$icon")
    click_at $((x + w / 2)) $((y + h / 2)) "$1" "$2"
}

# No bell time that could pop the window up in the middle of the test.
e2e_write_store
e2e_start
prog=$E2E_PID
win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window"
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up"
e2e_wait_for 10 "the icon appears in the notification area" has_icon
icon=$(icon_window "$prog")
e2e_check "exactly one icon of the program in the notification area" \
    test "$(xwininfo -id "$panel" -tree | grep -c "$(printf '0x%x ' "$icon")")" -eq 1

# Hide (Command1), then: a single click does nothing, a double click brings the window back.
click_button 8280
e2e_wait_for 10 "Command1 hides the window" hidden
e2e_check "the icon stays after the hide" test "$(icon_window "$prog")" == "$icon"
click_icon 1 1
sleep 1.5
e2e_check "a single click on the icon leaves the window hidden" hidden
click_icon 1 2
e2e_wait_for 10 "a double click on the icon brings the window back" shown
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up after the double click"

# The secondary button brings it back as well.
click_button 8280
e2e_wait_for 10 "Command1 hides the window again" hidden
click_icon 3 1
e2e_wait_for 10 "the secondary button on the icon brings the window back" shown
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up after the secondary button"

# Stop (Command8): answered No, nothing changes; answered Yes, the icon goes and the program ends.
click_button 9120
box=$(e2e_wait_window "$prog" '^ยืนยัน$' 10) || e2e_die "Command8 asks no confirmation"
timeout 5 xdotool windowfocus --sync "$box" && timeout 5 xdotool key Escape || e2e_die "could not answer No"
e2e_wait_for 10 "the confirmation closes on No" not_asking
sleep 1
e2e_check "after No the program runs on" e2e_running "$prog"
e2e_check "after No the window is still shown" shown
e2e_check "after No the icon is still there" has_icon

click_button 9120
box=$(e2e_wait_window "$prog" '^ยืนยัน$' 10) || e2e_die "Command8 asks no confirmation the second time"
timeout 5 xdotool windowfocus --sync "$box" && timeout 5 xdotool key Return || e2e_die "could not answer Yes"
e2e_wait_for 10 "after Yes the icon leaves the notification area" no_icon
e2e_wait_exit "$prog" 10 || e2e_die "the program did not end after Yes"
e2e_check "the program ends with status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_check "the notification area is still there" e2e_running "$tray"
e2e_log "passed"
