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
#   bench/soak.sh [minutes] [--check] [--rings N]   (default 30 minutes; after a build into build/)
#
# --rings N gives every bell time N rings of 1 s instead (at most 20, so that a cycle ends within
# its minute): `bench/soak.sh 7 --rings 9` reads 126 edges of the line in 7 minutes.
#
# Before the first bell time it also reads the program's processor time while it only keeps the
# clock (no ring, no animation), as milliseconds of processor time per second.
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
rings_each=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    arg=${args[i]}
    case $arg in
    --check) check=1 ;;
    --rings)
        rings_each=${args[++i]:-}
        [[ $rings_each =~ ^[0-9]+$ ]] && ((rings_each >= 1 && rings_each <= 20)) || e2e_die "--rings takes 1 to 20"
        ;;
    *[!0-9]* | "") e2e_die "usage: soak.sh [minutes] [--check] [--rings N]" ;;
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
    if [[ -n "$rings_each" ]]; then
        count=$rings_each length=1
    else
        count=$((2 + (p - 1) % 2))
        length=$((1 + (p - 1) / 2 % 2))
    fi
    periods+=("$p $(date -d "@$t" '+%-H %M') $count $length")
    ((p <= bells)) && printf '%d %d %d %d\n' "$p" "$t" "$count" "$length" >>"$schedule"
done
e2e_write_store "${periods[@]}"
# The soak ends a little after the last bell's cycle (1 s, then each ring and its pause), or
# after N minutes when they hold more than the 24 bell times.
last=$((first + (bells - 1) * 60 * spacing))
last_cycle=$(awk -v t="$last" '$2 == t { print 1 + $3 * ($4 + 1) }' "$schedule")
end=$((first + (minutes - 1) * 60 + 15))
((end >= last + last_cycle + 5)) || end=$((last + last_cycle + 5))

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

# The processor time of a program that only keeps the clock: from here to a second before the
# first bell time (at least 8 s, as the first bell is at least 15 s after the start).
idle_cpu_ms_per_s="-"
idle_from=$(date +%s.%N)
idle_ticks=$(awk '{ print $14 + $15 }' "/proc/$prog/stat" 2>/dev/null)
idle_until=$((first - 1))
if ((idle_until - ${idle_from%.*} >= 5)); then
    while (($(date +%s) < idle_until)); do sleep 0.2; done
    idle_to=$(date +%s.%N)
    idle_ticks_to=$(awk '{ print $14 + $15 }' "/proc/$prog/stat" 2>/dev/null)
    idle_cpu_ms_per_s=$(awk -v a="$idle_ticks" -v b="$idle_ticks_to" -v t0="$idle_from" -v t1="$idle_to" -v hz="$clk_tck" \
        'BEGIN { printf "%.2f", (b - a) / hz * 1000 / (t1 - t0) }')
    echo "idle: $idle_cpu_ms_per_s ms of processor time per second over $(awk -v a="$idle_from" -v b="$idle_to" 'BEGIN { printf "%.1f", b - a }') s (the clock only)"
fi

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
                print eon, (i == 1 ? "first-on" : "on") > edges
                if ((k, i) in off) {
                    eoff = (off[k, i] - ideal - l[k]) * 1000
                    line = line sprintf("  off %+8.1f ms  lasted %.3f s", eoff, off[k, i] - on[k, i])
                    print eoff, "off" > edges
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
# Median, 99th percentile and extremes of the edge errors whose kind matches $1 (a regex).
edge_figures() {
    awk -v kind="$1" '$2 ~ kind { print $1 }' "$edges" 2>/dev/null | LC_ALL=C sort -g | awk '
        { v[++n] = $1; a = ($1 < 0 ? -$1 : $1); if (a > m) m = a }
        END {
            if (!n) { print "edges=0"; exit }
            med = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
            r = 0.99 * n; i = int(r); if (i < r) i++
            printf "edges=%d median=%+.2f p99=%+.2f min=%+.2f max=%+.2f worst_abs=%.2f", n, med, v[i], v[1], v[n], m
        }'
}
figures=$(edge_figures .)
echo "edge error (ms, actual - ideal), first on edge of each bell: $(edge_figures '^first-on$')"
echo "edge error (ms, actual - ideal), later on edges:             $(edge_figures '^on$')"
echo "edge error (ms, actual - ideal), off edges:                  $(edge_figures '^off$')"
echo "edge error (ms, actual - ideal), all edges:                  $figures"
echo "rings: $rings of $expected expected"
echo "soak summary: minutes=$minutes bells=$bells rings=$rings expected_rings=$expected $figures idle_cpu_ms_per_s=$idle_cpu_ms_per_s" \
    "rss_start_kb=$start_rss rss_hour_kb=${hour_rss:--} rss_end_kb=${end_rss:-?} cpu_end_s=${end_cpu:-?} faults=$(grep -c . <<<"$faults")"
if [[ -n "$faults" ]]; then
    echo "$faults"
    [[ -z "$check" ]] || e2e_die "functional faults in the soak"
fi
[[ -z "$check" ]] || e2e_log "passed: no functional fault"
exit 0
