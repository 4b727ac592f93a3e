#!/usr/bin/env bash
# Start-up time of the built program: from starting the process to its main window being mapped
# on the X server, and to the window standing at its full size (the pop-up done). Runs in the
# same sandbox as the tests of the built program (tests/e2e/lib.sh: private mount namespace, port
# stand-in, Xvfb), 20 times with an empty store (first start) and 20 times with a kept store.
# Prints figures only; it passes or fails nothing. Needs root; not run by CTest.
#
#   bench/startup_to_window.sh [runs]      (after a build into build/)
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
: "${ORVANA_BIN:=$here/../build/orvana}"
: "${ORVANA_FAKE_TTY:=$here/../build/tests/liborvana_fake_tty.so}"
export ORVANA_BIN ORVANA_FAKE_TTY
source "$here/../tests/e2e/lib.sh"

runs=${1:-20}
command -v xev >/dev/null || e2e_die "xev is missing (x11-utils)"

# Every map and resize on the display, stamped with the time it was read.
fifo=$E2E_TMP/xev.fifo
xevlog=$E2E_TMP/xev.log
mkfifo "$fifo"
(while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done <"$fifo" >"$xevlog") &
E2E_PIDS+=("$!")
stdbuf -oL xev -root -event substructure >"$fifo" 2>/dev/null &
E2E_PIDS+=("$!")
sleep 0.5

one_run() {
    local t0 pid win id mapped full
    t0=$EPOCHREALTIME
    e2e_start
    pid=$E2E_PID
    win=$(e2e_wait_window "$pid" "$E2E_MAIN_WINDOW" 30) || e2e_die "no main window"
    e2e_wait_popped_up "$win" 10 || e2e_die "the window did not pop up"
    sleep 0.2 # let the reader catch up with the last events
    id=$(printf '0x%x' "$win")
    # The map event spans two lines; its second line names the window.
    mapped=$(awk -v t0="$t0" -v id="$id" '$1 >= t0 && $0 ~ ("event .*, window " id ", override") { printf "%.1f\n", ($1 - t0) * 1000; exit }' "$xevlog")
    full=$(awk -v t0="$t0" -v id="$id" '$1 >= t0 && $0 ~ ("window " id ",") && /height 411,/ { printf "%.1f\n", ($1 - t0) * 1000; exit }' "$xevlog")
    kill -TERM "$pid"
    e2e_wait_exit "$pid" 10 || e2e_die "the program did not end"
    printf '%s %s\n' "${mapped:-nan}" "${full:-nan}"
}

summary() { # label, then a file of "mapped full" lines
    sort -n -k"$2" "$3" | awk -v label="$1" -v col="$2" '
        { v[NR] = $col }
        END {
            n = NR; if (!n) exit
            med = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
            p90 = v[int(0.9 * n + 0.999999)]
            printf "%-44s n=%d  median %7.1f ms  p90 %7.1f ms  min %7.1f  max %7.1f\n", label, n, med, p90, v[1], v[n]
        }'
}

first=$E2E_TMP/first.txt
later=$E2E_TMP/later.txt
: >"$first"
: >"$later"
for ((i = 0; i < runs; i++)); do
    rm -rf "$XDG_CONFIG_HOME"/*
    one_run >>"$first"
done
for ((i = 0; i < runs; i++)); do
    one_run >>"$later"
done

echo "orvana start-up under Xvfb ($(nproc) cores), $runs runs each"
summary "first start (empty store): start -> mapped" 1 "$first"
summary "first start (empty store): start -> full size" 2 "$first"
summary "later start (kept store): start -> mapped" 1 "$later"
summary "later start (kept store): start -> full size" 2 "$later"
