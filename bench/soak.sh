#!/usr/bin/env bash
# Real-time soak of the built program: 24 bell times (counts 2 and 3, lengths 1 and 2 s) a minute
# apart, or spread evenly over a run of more than 46 minutes so that the program keeps ringing to
# its end, run on the real clock for N minutes from the first of them, in the same sandbox as
# the tests of the built program (tests/e2e/lib.sh: private mount namespace, port stand-in,
# recording systemctl, Xvfb). Prints every ring with the error of its on and off edges against
# the ideal instants (bell second + 1 s, then whole seconds), and the program's resident memory
# and CPU time at the start, every few minutes and at the end. Needs root; not run by CTest
# except through tests/e2e/test_soak_short.sh.
#
#   bench/soak.sh [minutes] [--check]     (default 30 minutes; after a build into build/)
#
# It prints figures and decides nothing, unless --check is given: then it fails on a functional
# fault only (a ring missing or extra, a wrong count or length, the line left on, the program
# dead), never on a timing figure or on memory.
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
: "${ORVANA_BIN:=$here/../build/orvana}"
: "${ORVANA_FAKE_TTY:=$here/../build/tests/liborvana_fake_tty.so}"
export ORVANA_BIN ORVANA_FAKE_TTY
source "$here/../tests/e2e/lib.sh"

minutes=30
check=""
for arg in "$@"; do
    case $arg in
    --check) check=1 ;;
    *[!0-9]* | "") e2e_die "usage: soak.sh [minutes] [--check]" ;;
    *) minutes=$arg ;;
    esac
done
((minutes >= 1)) || e2e_die "at least one minute"

# ---------------------------------------------------------------- the schedule

now=$(date +%s)
first=$(((now / 60 + 1) * 60))
((first - now >= 15)) || first=$((first + 60))
spacing=$((minutes > 24 ? (minutes - 1) / 23 : 1)) # minutes between bell times
bells=$(((minutes - 1) / spacing + 1))
((bells <= 24)) || bells=24
schedule=$E2E_TMP/schedule # "period bell count length"
periods=()
for ((p = 1; p <= 24; p++)); do
    t=$((first + (p - 1) * 60 * spacing))
    count=$((2 + (p - 1) % 2))
    length=$((1 + (p - 1) / 2 % 2))
    periods+=("$p $(date -d "@$t" '+%-H %M') $count $length")
    ((p <= bells)) && printf '%d %d %d %d\n' "$p" "$t" "$count" "$length" >>"$schedule"
done
e2e_write_store "${periods[@]}"
# The last bell's cycle lasts at most 1 + 3 x 2 + 2 s; the soak ends a little after it, or after
# N minutes when they hold more than the 24 bell times.
last=$((first + (bells - 1) * 60 * spacing))
end=$((first + (minutes - 1) * 60 + 15))
((end >= last + 15)) || end=$((last + 15))

# ---------------------------------------------------------------- the run

clk_tck=$(getconf CLK_TCK)
sample() { # label
    local rss cpu
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$prog/status" 2>/dev/null)
    cpu=$(awk -v hz="$clk_tck" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$prog/stat" 2>/dev/null)
    printf 'memory %-22s %s  VmRSS %6s kB  CPU %7s s\n' "$1" "$(date +%T)" "${rss:-?}" "${cpu:-?}"
    last_rss=${rss:-?} last_cpu=${cpu:-?}
    [[ $1 != "after 60 min" ]] || hour_rss=$last_rss
}

echo "soak: $minutes min on the real clock, $bells bell times $spacing min apart from $(date -d "@$first" +%T)," \
    "ending about $(date -d "@$end" +%T); $(nproc) cores"
e2e_start
prog=$E2E_PID
e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 30 >/dev/null || e2e_die "no main window"
sleep 2 # the pop-up
sample "after start"
start_rss=$last_rss
started=$(date +%s)

step=$((minutes >= 10 ? 300 : 60))
next_sample=$(($(date +%s) + step))
dead=""
while (($(date +%s) < end)); do
    if ! e2e_running "$prog"; then
        dead="the program ended at $(date +%T)"
        break
    fi
    if (($(date +%s) >= next_sample)); then
        sample "after $(((next_sample - started) / 60)) min"
        next_sample=$((next_sample + step))
    fi
    sleep 1
done
if [[ -z "$dead" ]]; then
    sample "at the end"
    end_rss=$last_rss
    end_cpu=$last_cpu
    kill -TERM "$prog"
    e2e_wait_exit "$prog" 10 || dead="the program did not end within 10 s of SIGTERM"
    [[ -n "$dead" || $E2E_STATUS -eq 0 ]] || dead="the program ended with status $E2E_STATUS on SIGTERM"
fi

# ---------------------------------------------------------------- the rings

edges=$E2E_TMP/edges
# Every event belongs to the bell time before it: the rings of each, their lengths and the
# error of every edge, and the faults.
e2e_line_events | awk -v edges="$edges" -v spacing="$spacing" '
    FNR == NR { b[$1] = $2; c[$1] = $3; l[$1] = $4; nb = $1; next }
    {
        k = int(($1 - b[1]) / (60 * spacing)) + 1
        if ($1 < b[1] || k > nb) { printf "FAULT: %s at %.3f, outside every bell time\n", $2, $1; next }
        seq[k] = seq[k] (seq[k] == "" ? "" : " ") $2
        if ($2 == "on") on[k, ++n_on[k]] = $1
        if ($2 == "off") off[k, ++n_off[k]] = $1
        if ($2 == "on" || $2 == "rts-only" || $2 == "dtr-only" || $2 == "close-on") asserted = $2
        else if ($2 == "off" || $2 == "close-off") asserted = ""
    }
    END {
        cycle = "open rts-only on dtr-only off close-off"
        for (k = 1; k <= nb; k++) {
            want = cycle; for (i = 2; i <= c[k]; i++) want = want " " cycle
            if (seq[k] != want) printf "FAULT: bell %d: %s (want %d rings: %s)\n", k, (seq[k] == "" ? "nothing" : seq[k]), c[k], want
            for (i = 1; i <= n_on[k]; i++) {
                ideal = b[k] + 1 + (i - 1) * (l[k] + 1)
                eon = (on[k, i] - ideal) * 1000
                line = sprintf("ring   bell %2d period %2d  ring %d/%d  length %d s  on %+8.1f ms", k, k, i, c[k], l[k], eon)
                print eon > edges
                if ((k, i) in off) {
                    eoff = (off[k, i] - ideal - l[k]) * 1000
                    line = line sprintf("  off %+8.1f ms  lasted %.3f s", eoff, off[k, i] - on[k, i])
                    print eoff > edges
                    d = off[k, i] - on[k, i] - l[k]
                    if (d < -0.5 || d > 0.5) printf "FAULT: bell %d ring %d lasted %.3f s, not %d s\n", k, i, off[k, i] - on[k, i], l[k]
                }
                print line
                rings++
            }
            if (n_on[k] != c[k]) printf "FAULT: bell %d rang %d times, not %d\n", k, n_on[k], c[k]
        }
        if (asserted != "") printf "FAULT: the line is left on (the last change: %s)\n", asserted
        printf "rings %d\n", rings
    }' "$schedule" - >"$E2E_TMP/rings"

grep '^ring ' "$E2E_TMP/rings"
rings=$(awk '/^rings / { print $2 }' "$E2E_TMP/rings")
expected=$(awk '{ n += $3 } END { print n + 0 }' "$schedule")
faults=$(grep '^FAULT' "$E2E_TMP/rings")
[[ -z "$dead" ]] || faults+=${faults:+$'\n'}"FAULT: $dead"
figures=$(LC_ALL=C sort -g "$edges" 2>/dev/null | awk '
    { v[++n] = $1; a = ($1 < 0 ? -$1 : $1); if (a > m) m = a }
    END {
        if (!n) { print "edges=0"; exit }
        med = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        r = 0.99 * n; i = int(r); if (i < r) i++
        printf "edges=%d median=%+.1f p99=%+.1f min=%+.1f max=%+.1f worst_abs=%.1f", n, med, v[i], v[1], v[n], m
    }')
echo "edge error (ms, actual - ideal): $figures"
echo "rings: $rings of $expected expected"
echo "soak summary: minutes=$minutes bells=$bells rings=$rings expected_rings=$expected $figures" \
    "rss_start_kb=$start_rss rss_hour_kb=${hour_rss:--} rss_end_kb=${end_rss:-?} cpu_end_s=${end_cpu:-?} faults=$(grep -c . <<<"$faults")"
if [[ -n "$faults" ]]; then
    echo "$faults"
    [[ -z "$check" ]] || e2e_die "functional faults in the soak"
fi
[[ -z "$check" ]] || e2e_log "passed: no functional fault"
exit 0
