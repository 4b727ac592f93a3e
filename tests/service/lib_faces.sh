# Shared set-up of the tests of the window as the bell service's face. Sourced after
# lib_service.sh; not a test itself. A test gets:
#   - X servers of its own (Xvfb), one for each face, so that the faces' windows never cover
#     each other;
#   - faces: copies of the built program in the service's mode, each run as one of the test's
#     users, with its own folders and its own port stand-in log (a face must never open a port);
#   - the places of the window's controls, and a reading of what a board slot shows.

[[ -n "${ORVANA_PIXELS:-}" && -x "$ORVANA_PIXELS" ]] || e2e_die "ORVANA_PIXELS does not name the pixel reader"
for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || e2e_die "$tool is missing (scripts/setup.sh --tests installs it)"
done

# Starts an X server of the test's own; its name in FACE_DISPLAY.
faces_display() {
    local saved=$E2E_XVFB_PID
    e2e_start_display
    E2E_PIDS+=("$E2E_XVFB_PID")
    E2E_XVFB_PID=$saved
    FACE_DISPLAY=$DISPLAY
    unset DISPLAY
}

# Starts a face NAME as USER on DISPLAY (face_start NAME USER DISPLAY [FOLDERS]): its process id
# in FACE_PID[NAME], its output in $E2E_TMP/face-NAME/out. With FOLDERS, the folders of that face
# (the same user starting the program again); otherwise folders of its own.
declare -A FACE_PID FACE_DISP
face_start() {
    local name=$1 user=$2 display=$3 dir=$E2E_TMP/face-${4:-$1}
    e2e_port_guarded || e2e_die "$E2E_PORT is not covered by the stand-in; refusing to run the program"
    mkdir -p "$dir/config" "$dir/run" "$dir/cache" "$dir/home"
    touch "$dir/line.log" "$dir/out"
    chown -R "$user" "$dir"
    chmod 0700 "$dir/run"
    env DISPLAY="$display" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run" XDG_CACHE_HOME="$dir/cache" \
        HOME="$dir/home" LD_PRELOAD="$ORVANA_FAKE_TTY" FAKE_TTY_LOG="$dir/line.log" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        setpriv --reuid="$user" --regid="$user" --init-groups -- "$ORVANA_BIN" >>"$dir/out" 2>&1 &
    FACE_PID[$name]=$!
    FACE_DISP[$name]=$display
    E2E_PIDS+=("$!")
}
face_out() { cat "$E2E_TMP/face-$1/out"; }
# The question before leaving on face NAME answered Yes.
face_answer_yes() {
    local box
    box=$(face_window_named "$1" '^ยืนยัน$' 10) || return 1
    on "$1" timeout 5 xdotool windowfocus --sync "$box" key Return
}
# What face NAME said on standard error holds TEXT (a fixed string).
face_said() { grep -qF -- "$2" "$E2E_TMP/face-$1/out"; }

# Runs a command with the display of face NAME: on NAME COMMAND...
on() {
    local name=$1
    shift
    DISPLAY=${FACE_DISP[$name]} "$@"
}

# The main window of face NAME (waits at most $2 seconds for it to be shown); its id.
face_window() {
    on "$1" e2e_wait_window "${FACE_PID[$1]}" "$E2E_MAIN_WINDOW" "$2"
}
face_window_named() { on "$1" e2e_wait_window "${FACE_PID[$1]}" "$2" "$3"; }
face_shown() { [[ -n $(on "$1" e2e_windows "${FACE_PID[$1]}" "$E2E_MAIN_WINDOW") ]]; }
face_hidden() { ! face_shown "$1"; }
# Waits until the window of face NAME has popped up (at most $2 s); its id in FACE_WIN.
face_popped_up() {
    FACE_WIN=$(face_window "$1" "$2") || return 1
    on "$1" e2e_wait_popped_up "$FACE_WIN" "$2"
}

# A press at a place of the window of face NAME, in twips from its top left (the centre of a
# control: left, top, width, height): face_click NAME LEFT TOP WIDTH HEIGHT. face_down and
# face_up press and let go apart.
face_point() {
    local x y win
    win=$(face_window "$1" 5) || return 1
    read -r x y _ _ < <(on "$1" e2e_geometry "$win")
    echo $((x + $2 / 15 + $4 / 30)) $((y + $3 / 15 + $5 / 30))
}
face_click() {
    local x y
    read -r x y < <(face_point "$@") || return 1
    on "$1" timeout 5 xdotool mousemove "$x" "$y" sleep 0.1 mousedown 1 sleep 0.15 mouseup 1
}
face_down() {
    local x y
    read -r x y < <(face_point "$@") || return 1
    on "$1" timeout 5 xdotool mousemove "$x" "$y" sleep 0.1 mousedown 1
}
face_up() { on "$1" timeout 5 xdotool mouseup 1; }

# The controls, in twips (left top width height).
AT_EMERGENCY="4800 5280 735 615"
AT_HIDE="8280 5280 735 615"
AT_EXIT="9120 5280 735 615"
AT_CANCEL_SHUTDOWN="7680 4200 975 375"

# Face NAME's editor opened, the count of period N (1 .. 12) set to TEXT, and saved; waits until
# the editor has slid away again: face_save_count NAME N TEXT.
face_save_count() {
    local name=$1 n=$2 text=$3 win away x y
    win=$(face_window "$name" 5) || return 1
    away=$(on "$name" e2e_panel_colours "$win") || return 1
    face_click "$name" 6600 5280 735 615 || return 1
    on "$name" e2e_wait_panel "$win" open "$away" "face $name" || return 1
    # The count field of period N, in the editor (left 120 twips, top 25 px when open).
    read -r x y _ _ < <(on "$name" e2e_geometry "$win")
    on "$name" timeout 5 xdotool mousemove $((x + (120 + 2640 + 247) / 15)) $((y + 25 + (480 + 360 * (n - 1) + 142) / 15)) \
        sleep 0.1 click 1 sleep 0.2 key ctrl+a type "$text" || return 1
    sleep 0.3
    face_click "$name" $((120 + 7080)) $((375 + 5040)) 735 600 || return 1
    on "$name" e2e_wait_panel "$win" away "$away" "face $name"
}

# What board slot N (1 .. 12) of face NAME shows: "in-use" (yellow text), "off" (red text), or
# "unknown". Read from a grid of points over the slot (its text stands right-aligned on black
# at the right of the board's left column).
face_board_slot() {
    local name=$1 n=$2 win top points=() x y
    win=$(face_window "$name" 5) || { echo unknown; return; }
    local tops=(360 740 1140 1560 1960 2380 2800 3200 3630 4040 4440 4800)
    top=$(((360 + tops[n - 1]) / 15))
    for x in $(seq 82 3 142); do
        for y in $((top + 3)) $((top + 6)) $((top + 9)) $((top + 12)); do points+=("$x" "$y"); done
    done
    on "$name" "$ORVANA_PIXELS" "$win" "${points[@]}" 2>/dev/null | /usr/bin/python3 -c '
import sys
colours = [tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) for c in sys.stdin.read().split()]
yellow = sum(1 for r, g, b in colours if r > 170 and g > 170 and b < 110)
red = sum(1 for r, g, b in colours if r > 150 and g < 90 and b < 90)
print("in-use" if yellow and not red else "off" if red and not yellow else "unknown")'
}
