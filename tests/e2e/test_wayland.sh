#!/usr/bin/env bash
# On a Wayland session (a headless Weston here) a window cannot place itself. Where an X server is
# reachable as well, the program runs on it, and its window pops up at its place; with no X server
# it runs on Wayland; a platform the user chose is left as it is.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib.sh"

command -v weston >/dev/null || e2e_die "weston is missing (scripts/setup.sh --tests installs it)"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    e2e_die "Qt's Wayland plugin is missing (qt6-wayland; scripts/setup.sh --tests installs it)"
e2e_clear_of_full_hour 60

weston --no-config --backend=headless-backend.so --socket=wayland-orvana --idle-time=0 >"$E2E_TMP/weston.log" 2>&1 &
E2E_PIDS+=("$!")
deadline=$((SECONDS + 15))
until [[ -S "$XDG_RUNTIME_DIR/wayland-orvana" ]]; do
    ((SECONDS < deadline)) || e2e_die "weston did not start: $(cat "$E2E_TMP/weston.log")"
    sleep 0.1
done
export WAYLAND_DISPLAY=wayland-orvana XDG_SESSION_TYPE=wayland

# Starts a copy with the environment changes given ("-NAME" unsets NAME); Qt's Wayland plugin
# tells of its protocol on standard error, which shows which platform the copy runs on.
start_with() {
    local -a unset_names=() set_values=()
    local a
    for a in "$@"; do
        if [[ $a == -* ]]; then unset_names+=("${a#-}"); else set_values+=("$a"); fi
    done
    (
        for a in "${unset_names[@]}"; do unset "$a"; done
        export WAYLAND_DEBUG=client
        E2E_START_ENV=("${set_values[@]}")
        e2e_start
        echo "$E2E_PID $E2E_OUT" >"$E2E_TMP/started"
        wait
    ) &
    E2E_PIDS+=("$!")
    local deadline=$((SECONDS + 10))
    until [[ -s "$E2E_TMP/started" ]]; do
        ((SECONDS < deadline)) || e2e_die "the copy did not start"
        sleep 0.05
    done
    read -r E2E_PID E2E_OUT <"$E2E_TMP/started"
    rm -f "$E2E_TMP/started"
    E2E_PIDS+=("$E2E_PID")
}
on_wayland() { grep -q 'wl_compositor' "$1"; }
stop() {
    kill -TERM "$1"
    e2e_wait_exit "$1" 10 || e2e_die "copy $1 did not end on SIGTERM"
}

# 1. Wayland and an X server, no platform chosen: an X window, popped up at its place.
start_with -QT_QPA_PLATFORM
copy=$E2E_PID
win=$(e2e_wait_window "$copy" "$E2E_MAIN_WINDOW" 20) || e2e_die "no X window on a Wayland session with an X server: $(tail -5 "$E2E_OUT")"
e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up: $E2E_SEEN"
read -r x y w h < <(e2e_geometry "$win")
e2e_check "it pops up at its place, 188, 80 (is $x, $y)" test "$x" -eq 188 -a "$y" -eq 80
e2e_check "and speaks no Wayland" bash -c '! grep -q wl_compositor "$1"' _ "$E2E_OUT"
stop "$copy"

# 2. The user chose Wayland: it runs there, with no X window.
start_with QT_QPA_PLATFORM=wayland
copy=$E2E_PID
sleep 4
e2e_check "a copy told to run on Wayland runs" e2e_running "$copy"
e2e_check "on Wayland" on_wayland "$E2E_OUT"
e2e_check "with no X window" test -z "$(e2e_windows "$copy" .)"
stop "$copy"

# 3. No X server: Wayland.
start_with -QT_QPA_PLATFORM -DISPLAY
copy=$E2E_PID
sleep 4
e2e_check "a copy with no X server runs" e2e_running "$copy"
e2e_check "on Wayland" on_wayland "$E2E_OUT"
stop "$copy"
e2e_check "no bell rang in all this" test -z "$(events)"
e2e_log "passed"
