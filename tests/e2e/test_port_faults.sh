#!/usr/bin/env bash
# The bell port's faults as the user is told of them, with a recording notification service on
# a private session bus:
#  - serial port 1 passes the check at the start (no notice), then refuses the control lines at
#    every press of the emergency bell: one notification, one line on standard error, and the
#    fault line on the window;
#  - a chosen port (the store's Orvana/Port) that is missing at the start: noticed without
#    opening it; once it is there the fault clears, once, and the bell rings through it.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

[[ -n "${ORVANA_PIXELS:-}" && -x "$ORVANA_PIXELS" ]] || e2e_die "ORVANA_PIXELS does not name the pixel reader"

# ---------------------------------------------------------------- the private session bus

e2e_start_session_bus
bus=$E2E_BUS
e2e_start_notification_recorder
notes=$E2E_NOTES

# Notifications (their bodies) that name $1.
notes_about() { awk -F '\t' -v port="$1" 'index($3, port) { print $3 }' "$notes"; }
count_about() { notes_about "$1" | wc -l; }
# Succeeds when at least $2 notifications name $1 (read anew at every call).
notes_at_least() { (($(count_about "$1") >= $2)); }

# ---------------------------------------------------------------- refused control lines

# A notification area, for the icon's tip.
e2e_start_trayer
panel=$E2E_TRAY_PANEL
# The program's window inside the notification area.
icon_window() { e2e_tray_icons "$1" "$panel" | head -n1 | grep .; }

# The height of the tip shown while the mouse rests on icon $2 of process $1 (0: none came).
tip_height() {
    local x y w h before tip try deadline
    read -r x y w h < <(e2e_geometry "$2")
    # A tip can go again before it is measured (on a busy machine the look comes late, and the
    # pointer's synthetic moves can end it): hover again, up to three times.
    for try in 1 2 3; do
        tip=""
        timeout 5 xdotool mousemove 0 300 sleep 0.5 || return 1
        before=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | sort)
        timeout 5 xdotool mousemove $((x + w / 2)) $((y + h / 2)) || return 1
        deadline=$((SECONDS + 5))
        while [[ -z "$tip" ]] && ((SECONDS < deadline)); do
            sleep 0.2
            tip=$(comm -13 <(printf '%s\n' "$before") <(xdotool search --onlyvisible --pid "$1" 2>/dev/null | sort) | head -n1)
        done
        if [[ -z "$tip" ]]; then
            timeout 5 xdotool mousemove 0 300
            echo 0
            return 0
        fi
        h=$(e2e_geometry "$tip" 2>/dev/null | awk '{ print $4 }')
        timeout 5 xdotool mousemove 0 300
        if [[ -n "$h" ]]; then
            echo "$h"
            return 0
        fi
        e2e_log "the tip went before it was measured (try $try)"
    done
    return 1
}

refused=$E2E_TMP/refused
E2E_STORE=$(e2e_store_of "$refused") e2e_write_store # no bell time: only the presses ring
e2e_start_apart "$refused" "FAKE_TTY_MODE=fail" "DBUS_SESSION_BUS_ADDRESS=$bus"
prog=$E2E_PID
refused_out=$E2E_OUT
win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window"
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up"

# The fault line's place on the window (4800, 4590 twips, 5160 x 660), sampled on a grid; the
# number of points in the fault line's red.
read -r -a line_points < <(for ((y = 308; y < 348; y += 3)); do for ((x = 322; x < 660; x += 4)); do printf '%d %d ' "$x" "$y"; done; done)
red_points() {
    local colours c n=0
    colours=$("$ORVANA_PIXELS" "$1" "${line_points[@]}") || return 1
    for c in $colours; do
        ((16#${c:0:2} > 140 && 16#${c:2:2} < 90 && 16#${c:4:2} < 90)) && ((++n))
    done
    printf '%d\n' "$n"
}
before=$(red_points "$win") || e2e_die "could not read the window"
icon=""
e2e_wait_until 10 eval 'icon=$(icon_window "$prog")' || e2e_die "the program shows no icon in the notification area"
tip_before=$(tip_height "$prog" "$icon") || e2e_die "could not hover over the icon"

# The start check and a later look (every 5 s) pass serial port 1's stand-in.
sleep 6
e2e_check "the port stand-in passes the check at the start: no notification ($(cat "$notes"))" test ! -s "$notes"
e2e_check "and nothing on standard error about it" bash -c "! grep -q '^orvana: ' '$refused_out'"

read -r x y _ _ < <(e2e_geometry "$win")
for press in 1 2; do
    timeout 5 xdotool mousemove 0 0 || e2e_die "could not move the mouse"
    timeout 5 xdotool mousemove --sync $((x + 4800 / 15 + 735 / 30)) $((y + 5280 / 15 + 615 / 30)) mousedown 1 ||
        e2e_die "could not press the emergency bell"
    sleep 0.5
    timeout 5 xdotool mouseup 1 || e2e_die "could not release the emergency bell"
    sleep 0.5
done
e2e_wait_until 10 notes_at_least /dev/ttyS0 1 || e2e_die "no notification of the refused lines: $(cat "$notes")"
sleep 2 # a second notification would have come by now
want="ออดไม่ดัง: พอร์ต /dev/ttyS0 ไม่ยอมตั้งสาย RTS และ DTR ตรวจว่าเลือกพอร์ตที่ต่อกล่องรีเลย์"
e2e_log "notifications: $(tr '\t\n' '| ' <"$notes")"
e2e_check "two failed presses, one notification, from Orvana, in Thai" \
    test "$(cat "$notes")" == "Orvana	Orvana: สายออด	$want"
e2e_check "the same on standard error, once" test "$(grep -c "^orvana: $want\$" "$refused_out")" -eq 1
e2e_check "both presses asked for the lines and were refused ($(events "$refused/line.log"))" \
    test "$(times_of failed-bis "$refused/line.log" | wc -l)" -ge 4
after=$(red_points "$win") || e2e_die "could not read the window"
e2e_log "red points where the fault line stands: $before before, $after after"
e2e_check "the fault line shows on the window" test "$after" -ge $((before + 40))
tip_after=$(tip_height "$prog" "$icon") || e2e_die "could not hover over the icon"
e2e_log "the icon's tip: $tip_before px high before the fault, $tip_after px after"
e2e_check "the icon's tip shows before the fault" test "$tip_before" -gt 0
e2e_check "and carries the fault's line under the program's name after it" test "$tip_after" -gt $((tip_before + 8))
kill -TERM "$prog"
e2e_wait_exit "$prog" 10 || e2e_die "the program did not end on SIGTERM"
e2e_check "it ends normally (status $E2E_STATUS)" test "$E2E_STATUS" -eq 0

# ---------------------------------------------------------------- a chosen port, missing at the start

e2e_extra_display
chosen_display=$E2E_NEW_DISPLAY
chosen=$E2E_TMP/chosen
port=$chosen/dev/bell-port # stands for a USB adapter's by-id path; the stand-in answers for it
store=$(e2e_store_of "$chosen")
E2E_STORE=$store e2e_write_store
sed -i "s|^\[Orvana\]\$|[Orvana]\nPort=$port|" "$store"
e2e_start_apart "$chosen" "DISPLAY=$chosen_display" "FAKE_TTY_PORT=$port" "DBUS_SESSION_BUS_ADDRESS=$bus"
prog=$E2E_PID
chosen_out=$E2E_OUT
win=$(DISPLAY=$chosen_display e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window (chosen port)"
DISPLAY=$chosen_display e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up (chosen port)"
e2e_wait_until 10 notes_at_least "$port" 1 || e2e_die "no notification of the missing port: $(cat "$notes")"
e2e_check "the missing chosen port is told at the start" test "$(notes_about "$port")" == \
    "ออดจะไม่ดัง: ไม่พบพอร์ต $port ตรวจสายหรือเลือกพอร์ตในส่วนควบคุม"
e2e_check "found without opening it (line log: $(events "$chosen/line.log"))" test -z "$(events "$chosen/line.log")"
e2e_check "and said on standard error" grep -q "^orvana: ออดจะไม่ดัง: ไม่พบพอร์ต $port" "$chosen_out"

# Plugged in: the fault clears by itself within seconds, and that is said once.
mkdir -p "$(dirname "$port")"
printf 'stand-in for a chosen bell port\n' >"$port"
e2e_wait_until 15 notes_at_least "$port" 2 || e2e_die "the cleared fault was not told: $(cat "$notes")"
sleep 6 # one more look at the port: nothing more to say
e2e_check "the fault cleared, said once ($(notes_about "$port" | tr '\n' '|'))" \
    test "$(notes_about "$port" | tail -n +2)" == "สายออดใช้งานได้แล้ว (พอร์ต $port)"

read -r x y _ _ < <(DISPLAY=$chosen_display e2e_geometry "$win")
DISPLAY=$chosen_display timeout 5 xdotool mousemove 0 0 || e2e_die "could not move the mouse"
DISPLAY=$chosen_display timeout 5 xdotool mousemove --sync $((x + 4800 / 15 + 735 / 30)) $((y + 5280 / 15 + 615 / 30)) \
    mousedown 1 || e2e_die "could not press the emergency bell"
sleep 0.5
DISPLAY=$chosen_display timeout 5 xdotool mouseup 1 || e2e_die "could not release the emergency bell"
rang() { [[ -n $(times_of close-off "$chosen/line.log") ]]; }
e2e_wait_until 5 rang || e2e_die "the press did not ring: $(events "$chosen/line.log")"
e2e_check "the bell rings through the chosen port ($(events "$chosen/line.log"))" \
    test "$(events "$chosen/line.log")" == "open rts-only on dtr-only off close-off"
kill -TERM "$prog"
e2e_wait_exit "$prog" 10 || e2e_die "the program did not end on SIGTERM (chosen port)"
e2e_check "it ends normally (status $E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_log "passed"
