#!/usr/bin/env bash
# The notification-area item on the session bus (StatusNotifierItem), with a panel's watcher that
# comes after the program and later goes and comes back:
#  - the item registers under a name carrying the program's process id, and says what a panel
#    shows of it (its properties, its three-entry menu);
#  - Activate, ContextMenu and the menu's first entry bring the hidden window back, the
#    secondary activation does not; its entry for today's bells opens their window alone;
#  - while the watcher's host is there, the X11 notification area (trayer) gets no second icon;
#    while no watcher is there, it does; the item registers again with a new watcher;
#  - the menu's second entry asks before ending: No runs on, Yes ends the program and the item.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

python=/usr/bin/python3
here=$ORVANA_SOURCE_DIR/tests/e2e
"$python" -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib, Gio' 2>/dev/null ||
    e2e_die "python3-dbus or python3-gi is missing (scripts/setup.sh --tests installs them)"

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
# Succeeds when the command fails at every look for $1 seconds (an absence needs that long to
# be believed).
never_for() {
    local end=$(($(now_ms) + $1 * 1000))
    shift
    while (($(now_ms) < end)); do
        ! "$@" || return 1
        sleep 0.1
    done
    ! "$@"
}

# ---------------------------------------------------------------- the private session bus

e2e_start_session_bus
bus=$E2E_BUS
# The bus's traffic, for a look afterwards (E2E_KEEP=1 keeps it).
DBUS_SESSION_BUS_ADDRESS=$bus dbus-monitor --session >"$E2E_TMP/bus.monitor" 2>&1 &
E2E_PIDS+=("$!")

client() { DBUS_SESSION_BUS_ADDRESS=$bus "$python" "$here/sni_client.py" "$@"; }
watcher_log=$E2E_TMP/watcher.log
: >"$watcher_log"
start_watcher() {
    rm -f "$E2E_TMP/watcher.ready"
    DBUS_SESSION_BUS_ADDRESS=$bus "$python" "$here/sni_watcher.py" "$watcher_log" "$E2E_TMP/watcher.ready" \
        >>"$E2E_TMP/watcher.out" 2>&1 &
    watcher=$!
    E2E_PIDS+=("$watcher")
    e2e_wait_until 10 test -e "$E2E_TMP/watcher.ready" || e2e_die "the watcher did not start: $(cat "$E2E_TMP/watcher.out")"
}
registrations() { grep -c '^registered ' "$watcher_log"; }
registered_more_than() { (($(registrations) > $1)); }

# ---------------------------------------------------------------- the X11 notification area

# The program's windows that sit inside trayer's panel, shown.
icon_windows() { e2e_tray_icons "$prog" "${panel:-}"; }
has_icon() { [[ -n $(icon_windows) ]]; }
no_icon() { ! has_icon; }
one_icon() { test "$(icon_windows | wc -l)" -eq 1; }

# ---------------------------------------------------------------- the program

shown() { [[ -n $(e2e_windows "$prog" "$E2E_MAIN_WINDOW") ]]; }
hidden() { ! shown; }
asking() { [[ -n $(e2e_windows "$prog" '^ยืนยัน$') ]]; }
not_asking() { ! asking; }
# Command1 (8280, 5280 twips, 735 x 615) hides the window.
hide() {
    local x y
    read -r x y _ _ < <(e2e_geometry "$win")
    timeout 5 xdotool mousemove $((x + 8280 / 15 + 735 / 30)) $((y + 5280 / 15 + 615 / 30)) sleep 0.1 click 1 ||
        e2e_die "could not click Command1"
    e2e_wait_for 10 "Command1 hides the window" hidden
}

e2e_write_store # no bell time: nothing pops the window up by itself
E2E_START_ENV=("DBUS_SESSION_BUS_ADDRESS=$bus")
e2e_start
E2E_START_ENV=()
prog=$E2E_PID
win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "no main window: $(cat "$E2E_OUT")"
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up: $E2E_SEEN"

# ---------------------------------------------------------------- a watcher comes

start_watcher
e2e_wait_until 15 registered_more_than 0 ||
    e2e_die "the item did not register with a watcher that came after the program: $(cat "$watcher_log")"
item=$(awk '/^registered / { print $2; exit }' "$watcher_log")
e2e_check "the item's bus name carries the program's process id ($item, pid $prog)" \
    grep -qE "^org\.kde\.StatusNotifierItem-$prog-[0-9]+\$" <<<"$item"
e2e_check "the name is the program's own" test "$(client pid "$item")" == "$prog"

props=$(client props "$item") || e2e_die "the item's properties cannot be read"
e2e_log "properties:"$'\n'"$props"
expected_props=(
    $'Id\ts\torvana'
    $'Title\ts\tOrvana'
    $'Status\ts\tActive'
    $'Category\ts\tApplicationStatus'
    $'ItemIsMenu\tb\tfalse'
    $'Menu\to\t/MenuBar'
)
for line in "${expected_props[@]}"; do
    e2e_check "property ${line//$'\t'/ }" grep -qxF "$line" <<<"$props"
done
picture='[1-9][0-9]*x[1-9][0-9]*'
e2e_check "IconPixmap: pictures, each of width * height * 4 bytes" \
    grep -qxE $'IconPixmap\ta\\(iiay\\)\t'"$picture( $picture)*" <<<"$props"
e2e_check "ToolTip of type (sa(iiay)ss), its pictures whole" \
    grep -qxE $'ToolTip\t\\(sa\\(iiay\\)ss\\)\ticon=.* pixmaps=\\[('"$picture( $picture)*"')?\] title=.*' <<<"$props"

menu=$(client layout "$item") || e2e_die "the item's menu cannot be read"
e2e_log "menu:"$'\n'"$menu"
e2e_check "the menu: a root and three entries" test "$(wc -l <<<"$menu")" -eq 4
entries=(
    "0 children-display=submenu"
    "1 label=แสดงหน้าต่าง"
    "3 label=ออดวันนี้"
    "2 label=ออกจากโปรแกรม"
)
for n in "${!entries[@]}"; do
    read -r id property <<<"${entries[$n]}"
    e2e_check "menu line $((n + 1)): entry $id (ia{sv}av) with $property" \
        grep -qxE "$id"$'\t\\(ia\\{sv\\}av\\)\t'"(.*, )?$property(, .*)?" <<<"$(sed -n "$((n + 1))p" <<<"$menu")"
done

# ---------------------------------------------------------------- bringing the window back

hide
client call "$item" SecondaryActivate || e2e_die "SecondaryActivate failed"
sleep 1.5 # the window would be coming back by now
e2e_check "SecondaryActivate leaves the window hidden" hidden
for way in "call $item Activate" "call $item ContextMenu" "event $item 1"; do
    hidden || hide
    read -r -a words <<<"$way"
    client "${words[@]}" || e2e_die "$way failed"
    e2e_wait_for 10 "$way brings the window back" shown
    e2e_wait_popped_up "$win" 10 || e2e_die "the window came back after $way but did not pop up: $E2E_SEEN"
done
# Today's bells: a window of their own; the main window stays hidden.
hide
client event "$item" 3 || e2e_die "the menu's entry for today's bells failed"
e2e_wait_window "$prog" '^ออดวันนี้$' 10 >/dev/null || e2e_die "the menu's entry for today's bells opens no window"
e2e_check "and leaves the main window hidden" hidden

# ---------------------------------------------------------------- beside an X11 notification area

e2e_start_trayer
panel=$E2E_TRAY_PANEL
e2e_check "with the host there, no icon docks in the X11 notification area within 3 s" never_for 3 has_icon

# The watcher goes: the X11 notification area is all there is.
kill -TERM "$watcher"
e2e_wait_exit "$watcher" 10 || e2e_die "the watcher did not end"
e2e_wait_for 15 "with the watcher gone, the icon docks in the X11 notification area" has_icon
e2e_check "one icon there ($(icon_windows | tr '\n' ' '))" one_icon

# A new watcher: the item registers again, and the X11 icon leaves.
before=$(registrations)
start_watcher
e2e_wait_until 15 registered_more_than "$before" ||
    e2e_die "the item did not register with the new watcher: $(cat "$watcher_log")"
again=$(awk '/^registered / { name = $2 } END { print name }' "$watcher_log")
e2e_check "registered again under the program's name ($again)" \
    grep -qE "^org\.kde\.StatusNotifierItem-$prog-[0-9]+\$" <<<"$again"
e2e_check "once" test "$(registrations)" -eq $((before + 1))
item=$again
e2e_wait_for 10 "the X11 icon leaves once the new watcher's host is there" no_icon
e2e_check "and does not come back within 3 s" never_for 3 has_icon

# ---------------------------------------------------------------- leaving through the menu

# The question may keep the call's reply until it is answered: the call goes on in the
# background.
client event "$item" 2 >"$E2E_TMP/event.no" 2>&1 &
asked=$!
E2E_PIDS+=("$asked")
box=$(e2e_wait_window "$prog" '^ยืนยัน$' 10) || e2e_die "the menu's second entry asks no question"
timeout 5 xdotool windowfocus --sync "$box" && timeout 5 xdotool key Escape || e2e_die "could not answer No"
e2e_wait_for 10 "the question closes on No" not_asking
e2e_wait_exit "$asked" 15 || e2e_die "the menu's Event call got no reply after the question was answered"
e2e_check "the Event call succeeded ($(cat "$E2E_TMP/event.no"))" test "$E2E_STATUS" -eq 0
sleep 1 # an end would be on its way by now
e2e_check "after No the program runs on" e2e_running "$prog"
e2e_check "and its item stays" client owned "$item"

client event "$item" 2 >"$E2E_TMP/event.yes" 2>&1 &
E2E_PIDS+=("$!")
box=$(e2e_wait_window "$prog" '^ยืนยัน$' 10) || e2e_die "the menu's second entry asks no question the second time"
timeout 5 xdotool windowfocus --sync "$box" && timeout 5 xdotool key Return || e2e_die "could not answer Yes"
e2e_wait_exit "$prog" 10 || e2e_die "the program did not end after Yes"
e2e_check "the program ends with status 0 (is $E2E_STATUS)" test "$E2E_STATUS" -eq 0
e2e_wait_for 10 "the watcher sees the item go" grep -qx "unregistered $item" "$watcher_log"
e2e_log "passed"
