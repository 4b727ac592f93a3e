#!/usr/bin/env bash
# An X11 notification area (trayer) that starts after the program: the icon docks in it, and a
# double click or the secondary button on it brings the hidden window back. Once with no session
# bus at all, once with a panel's watcher on the bus that has no host yet (the item registers,
# but nothing shows it): there the X11 icon leaves as soon as a host registers.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

python=/usr/bin/python3
here=$ORVANA_SOURCE_DIR/tests/e2e
"$python" -c 'import dbus, dbus.mainloop.glib; from gi.repository import GLib, Gio' 2>/dev/null ||
    e2e_die "python3-dbus or python3-gi is missing (scripts/setup.sh --tests installs them)"

# The program's windows that sit inside trayer's panel, shown.
icon_windows() { e2e_tray_icons "$prog" "$panel"; }
has_icon() { [[ -n $(icon_windows) ]]; }
no_icon() { ! has_icon; }
shown() { [[ -n $(e2e_windows "$prog" "$E2E_MAIN_WINDOW") ]]; }
hidden() { ! shown; }
click_at() { # x y button repeat
    timeout 5 xdotool mousemove "$1" "$2" sleep 0.1 || e2e_die "could not move the mouse"
    timeout 5 xdotool click --repeat "$4" --delay 120 "$3" || e2e_die "could not click"
}
# Command1 (8280, 5280 twips, 735 x 615) hides the window.
hide() {
    local x y
    read -r x y _ _ < <(e2e_geometry "$win")
    click_at $((x + 8280 / 15 + 735 / 30)) $((y + 5280 / 15 + 615 / 30)) 1 1
    e2e_wait_for 10 "$setup: Command1 hides the window" hidden
}

# ---------------------------------------------------------------- the session bus, for the second setup

e2e_start_session_bus
bus=$E2E_BUS
watcher_log=$E2E_TMP/watcher.log
: >"$watcher_log"

e2e_write_store # no bell time: nothing pops the window up by itself

# setup name | the program's session bus
setups=(
    "no session bus|"
    "a watcher without a host|$bus"
)
for entry in "${setups[@]}"; do
    setup=${entry%%|*}
    address=${entry#*|}
    if [[ -n "$address" ]]; then
        DBUS_SESSION_BUS_ADDRESS=$address "$python" "$here/sni_watcher.py" "$watcher_log" "$E2E_TMP/watcher.ready" \
            --no-host >"$E2E_TMP/watcher.out" 2>&1 &
        E2E_PIDS+=("$!")
        e2e_wait_until 10 test -e "$E2E_TMP/watcher.ready" || e2e_die "the watcher did not start: $(cat "$E2E_TMP/watcher.out")"
        E2E_START_ENV=("DBUS_SESSION_BUS_ADDRESS=$address")
    fi
    e2e_start
    E2E_START_ENV=()
    prog=$E2E_PID
    win=$(e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 20) || e2e_die "$setup: no main window: $(cat "$E2E_OUT")"
    e2e_wait_popped_up "$win" 10 || e2e_die "$setup: the window did not pop up: $E2E_SEEN"
    if [[ -n "$address" ]]; then
        e2e_wait_for 15 "$setup: the item registers" grep -qE "^registered org\.kde\.StatusNotifierItem-$prog-[0-9]+\$" "$watcher_log"
    fi

    e2e_start_trayer
    tray=$E2E_TRAY
    panel=$E2E_TRAY_PANEL
    e2e_wait_for 15 "$setup: the icon docks in the notification area that came after the program" has_icon
    e2e_check "$setup: one icon there ($(icon_windows | tr '\n' ' '))" test "$(icon_windows | wc -l)" -eq 1

    # button repeat what
    for click in "1 2 a double click" "3 1 the secondary button"; do
        read -r button repeat what <<<"$click"
        hide
        icon=$(icon_windows | head -n1)
        [[ -n "$icon" ]] || e2e_die "$setup: the icon left the notification area with the hide"
        read -r x y w h < <(e2e_geometry "$icon")
        click_at $((x + w / 2)) $((y + h / 2)) "$button" "$repeat"
        e2e_wait_for 10 "$setup: $what on the icon brings the window back" shown
        e2e_wait_popped_up "$win" 10 || e2e_die "$setup: the window came back after $what but did not pop up: $E2E_SEEN"
    done

    if [[ -n "$address" ]]; then
        DBUS_SESSION_BUS_ADDRESS=$address "$python" "$here/sni_client.py" host-registered org.kde.StatusNotifierHost-1 ||
            e2e_die "could not register a host"
        e2e_wait_for 10 "$setup: the X11 icon leaves once a host registers" no_icon
    fi

    kill -TERM "$prog"
    e2e_wait_exit "$prog" 10 || e2e_die "$setup: the program did not end on SIGTERM"
    kill -TERM "$tray"
    e2e_wait_exit "$tray" 10 || e2e_die "trayer did not end"
done
e2e_log "passed"
