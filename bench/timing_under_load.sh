#!/usr/bin/env bash
# How close to the bell second each edge of the line comes when the machine is busy. The built
# service and desktop program ring in the sandbox of their tests (private mount namespace, the
# port stand-in preloaded, a private system bus; never the real port nor the machine's bus), and
# every on and off edge the stand-in records is measured against its ideal instant (the bell
# second + 1 s, then whole seconds). Five cases, each in a sandbox of its own:
#
#   service-quiet        the service, nothing else started
#   service-cores        the service beside one busy loop per core
#   service-disk         the service beside heavy writes to a real disk (dd with fsync, in a loop)
#   desktop-cores        the desktop program beside one busy loop per core, no real-time broker
#   desktop-cores-rtkit  the same on a machine with a real-time broker: a stand-in for RealtimeKit
#                        on the sandbox's private system bus (tests/e2e/realtimekit_standin.py),
#                        run as root as the real one is, checks the program's request as the real
#                        one does and sets the bell's thread to SCHED_RR at the priority asked
#
# The service gets the limits its unit gives it (LimitRTPRIO=, LimitMEMLOCK=), set here with
# ulimit, as there is no systemd in the sandbox; its runtime folder and the lock folder of the
# serial library are in memory, as /run is on Debian. The stand-in's own record of the edges is in
# memory too, so that the disk's load cannot delay the record instead of the bell.
#
#   sudo bench/timing_under_load.sh [edges per case] [case...]   (default 40 edges, all cases)
#
# 40 edges a case take about 7.5 minutes in all; 100 (`... 100`, three bell times a case) about 16.
# It prints figures and the goals beside them, and each case the on and off edges apart; it passes
# or fails nothing. TIMING_KEEP=prefix keeps each case's line log and edge errors (prefix.case.*).
# Expects a build in build/ (or ORVANA_BUILD_DIR).
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
build=$(readlink -f "${ORVANA_BUILD_DIR:-$here/../build}")
export ORVANA_SOURCE_DIR=${ORVANA_SOURCE_DIR:-$(readlink -f "$here/..")}
export ORVANA_BIN=${ORVANA_BIN:-$build/orvana}
export ORVANAD_BIN=${ORVANAD_BIN:-$build/orvanad}
export ORVANA_FAKE_TTY=${ORVANA_FAKE_TTY:-$build/tests/liborvana_fake_tty.so}

# ---------------------------------------------------------------- the driver

if [[ -z "${TIMING_CASE:-}" ]]; then
    edges=${1:-40}
    [[ $edges =~ ^[0-9]+$ ]] && ((edges >= 2)) || { echo "usage: timing_under_load.sh [edges per case >= 2] [case...]" >&2; exit 64; }
    shift || true
    cases=("$@")
    ((${#cases[@]})) || cases=(service-quiet service-cores service-disk desktop-cores desktop-cores-rtkit)
    [[ $(id -u) -eq 0 ]] || { echo "needs root (the sandbox of the tests of the built programs)" >&2; exit 1; }
    declare -A goal=([service-quiet]="median <= 0.5 ms, p99 <= 1 ms" [service-cores]="p99 <= 2 ms"
        [service-disk]="p99 <= 2 ms" [desktop-cores]="p99 <= 5 ms" [desktop-cores-rtkit]="p99 <= 5 ms")
    rows=()
    for c in "${cases[@]}"; do
        [[ -n "${goal[$c]:-}" ]] || { echo "no such case: $c" >&2; exit 64; }
        echo "[timing $(date +%T)] $c: $edges edges" >&2
        out=$(TIMING_CASE=$c TIMING_EDGES=$edges bash "$here/timing_under_load.sh" 2> >(sed "s/^/  /" >&2))
        figures=$(grep '^figures:' <<<"$out" | sed 's/^figures: //')
        rows+=("$(printf '%-19s %-62s goal: %s' "$c" "${figures:-no figures (see above)}" "${goal[$c]}")")
        grep -v '^figures:' <<<"$out" | sed 's/^/  /'
    done
    cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
    echo "Ring edge error under load, $(date '+%Y-%m-%d %H:%M:%S %Z'), $edges edges a case"
    echo "machine: ${cpu:-$(uname -m)}, $(nproc) cores, $(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo), Linux $(uname -r)"
    echo "load average before the table: $(cut -d' ' -f1-3 /proc/loadavg)"
    printf '%s\n' "${rows[@]}"
    exit 0
fi

# ---------------------------------------------------------------- one case, in its sandbox

case $TIMING_CASE in
service-*) source "$here/../tests/service/lib_service.sh" ;;
desktop-*) source "$here/../tests/e2e/lib.sh" ;;
esac
edges=${TIMING_EDGES:-40}

# Mounts of its own, taken down before the sandbox's folder is removed.
trap 'umount -l "$E2E_TMP/mem" "${SVC_RUNTIME:-/nonexistent}" 2>/dev/null; rm -rf "${load_dir:-/nonexistent}"; e2e_cleanup' EXIT
# The stand-in's record of the edges, in memory.
mkdir -p "$E2E_TMP/mem"
mount -t tmpfs -o mode=0755,size=16m tmpfs "$E2E_TMP/mem" || e2e_die "no tmpfs for the line log"
E2E_LINE_LOG=$E2E_TMP/mem/line.log
: >"$E2E_LINE_LOG"
chmod 0666 "$E2E_LINE_LOG"

# The load, its processes ended with the sandbox's.
load() {
    local i
    case $TIMING_CASE in
    *-cores | *-cores-*)
        for ((i = 0; i < $(nproc); i++)); do
            bash -c 'while :; do :; done' &
            E2E_PIDS+=("$!")
        done
        ;;
    *-disk)
        # A real disk (not a folder in memory): big writes flushed, and small ones synced each.
        local dir
        dir=$(mktemp -d /var/tmp/orvana-disk-load.XXXXXX) || e2e_die "no folder in /var/tmp"
        load_dir=$dir
        [[ $(stat -f -c %T "$dir") != tmpfs ]] || e2e_die "/var/tmp is in memory here; no disk to load"
        bash -c 'trap "kill \$! 2>/dev/null; exit" TERM
            while :; do dd if=/dev/zero of="$1/big" bs=1M count=256 conv=fsync status=none & wait $!; done' _ "$dir" &
        E2E_PIDS+=("$!")
        bash -c 'trap "kill \$! 2>/dev/null; exit" TERM
            while :; do dd if=/dev/zero of="$1/small" bs=4k count=2000 oflag=dsync status=none & wait $!; done' _ "$dir" &
        E2E_PIDS+=("$!")
        e2e_log "disk load in $dir ($(stat -f -c %T "$dir"))"
        ;;
    esac
}

# Bell times a minute apart, 20 rings of 1 s each (40 edges), the last one fewer: as many as
# the edges asked for. The first is a whole minute in a zone made for it (svc_zone_for).
rings=$(((edges + 1) / 2))
bells=$(((rings + 19) / 20))
first=$(($(date +%s) + 12))
export TZ=$(printf 'ORV-0:00:%02d' $(((60 - first % 60) % 60)))
periods=()
schedule=$E2E_TMP/schedule
for ((b = 0; b < bells; b++)); do
    t=$((first + 60 * b))
    n=$((rings - 20 * b < 20 ? rings - 20 * b : 20))
    periods+=("$((b + 1)) $(date -d "@$t" '+%-H %M') $n 1")
    echo "$t $n" >>"$schedule"
done

case $TIMING_CASE in
service-*)
    svc_write_store "${periods[@]}"
    mount -t tmpfs -o mode=0750,size=16m tmpfs "$SVC_RUNTIME" && chown orvanad:orvanad "$SVC_RUNTIME" ||
        e2e_die "no runtime folder in memory"
    # The unit's limits. Where this root may not raise them (no CAP_SYS_RESOURCE, as in some
    # containers), the service is given what they allow instead: CAP_SYS_NICE and CAP_IPC_LOCK.
    caps=()
    if ! (ulimit -r 10 && ulimit -l 1048576) 2>/dev/null; then
        caps=(--inh-caps=+sys_nice,+ipc_lock --ambient-caps=+sys_nice,+ipc_lock)
        e2e_log "the unit's limits cannot be raised here; the service gets CAP_SYS_NICE and CAP_IPC_LOCK instead"
    else
        ulimit -r 10 && ulimit -l 1048576
    fi
    e2e_port_guarded || e2e_die "the port is not covered by the stand-in; refusing to run the service"
    load
    SVC_OUT=$E2E_TMP/orvanad.out
    env STATE_DIRECTORY="$SVC_STATE" RUNTIME_DIRECTORY="$SVC_RUNTIME" LD_PRELOAD="$ORVANA_FAKE_TTY" FAKE_TTY_LOG="$E2E_LINE_LOG" \
        setpriv --reuid=orvanad --regid=orvanad --init-groups "${caps[@]}" -- "$ORVANAD_BIN" >"$SVC_OUT" 2>&1 &
    prog=$!
    E2E_PIDS+=("$prog")
    e2e_wait_until 10 svc_named || e2e_die "the service did not take its name: $(cat "$SVC_OUT")"
    ;;
desktop-*)
    e2e_write_store "${periods[@]}"
    [[ $TIMING_CASE != *-rtkit ]] || e2e_start_realtime_broker --apply
    load
    e2e_start
    prog=$E2E_PID
    e2e_wait_window "$prog" "$E2E_MAIN_WINDOW" 30 >/dev/null || e2e_die "no main window"
    if [[ $TIMING_CASE == *-rtkit ]]; then
        # Figures of a bell's thread the broker did not raise would be the other case's.
        e2e_wait_until 10 test -s "$E2E_RTKIT_LOG" || e2e_die "the program did not ask the broker: $(cat "$E2E_OUT")"
        read -r _ thread _ verdict _ <"$E2E_RTKIT_LOG"
        [[ $verdict == applied ]] || e2e_die "the broker did not raise the bell's thread: $(cat "$E2E_RTKIT_LOG")"
        e2e_log "the broker raised thread $thread ($(cat "/proc/$prog/task/$thread/comm")): $(chrt -p "$thread" | sed 's/.*: //' | paste -sd' ')"
    fi
    ;;
esac
e2e_log "$bells bell time(s) from $(date -d "@$first" +%T), $rings rings; load average $(cut -d' ' -f1-3 /proc/loadavg)"
last=$((first + 60 * (bells - 1)))
end=$((last + 1 + 2 * n + 3)) # n: the last bell time's rings
peak=0
while (($(date +%s) < end)); do
    e2e_running "$prog" || e2e_die "the program ended: $(cat "${SVC_OUT:-$E2E_OUT}")"
    peak=$(awk -v p="$peak" '{ print ($1 > p ? $1 : p) }' /proc/loadavg)
    sleep 1
done
e2e_log "load average at the end $(cut -d' ' -f1-3 /proc/loadavg), highest seen $peak"
[[ $TIMING_CASE != service-* ]] || grep -E "real-time|lock folder|edges may come late" "$SVC_OUT" | sed 's/^/said: /' >&2
[[ $TIMING_CASE != desktop-* ]] || grep -E "priority|lock folder" "$E2E_OUT" | sed 's/^/said: /' >&2

# Each edge against its ideal instant, in ms (actual - ideal).
e2e_line_events | awk -v sched="$schedule" '
    BEGIN { while ((getline line < sched) > 0) { split(line, f, " "); b[++nb] = f[1]; c[nb] = f[2] } }
    $2 == "open" { opened = $1; next }
    $2 != "on" && $2 != "off" { next }
    {
        k = 0; for (i = 1; i <= nb; i++) if ($1 >= b[i]) k = i
        if (!k) next
        r = ($2 == "on") ? ++on[k] : ++off[k]
        ideal = b[k] + 1 + (r - 1) * 2 + ($2 == "off")
        # An on edge also says when the port had been opened for it, against the same instant.
        printf "%.3f %s %s\n", ($1 - ideal) * 1000, $2, ($2 == "on" && opened) ? sprintf("%.3f", (opened - ideal) * 1000) : "-"
        opened = 0
    }' >"$E2E_TMP/errors"
[[ -z "${TIMING_KEEP:-}" ]] || { cp "$E2E_LINE_LOG" "$TIMING_KEEP.$TIMING_CASE.line.log"; cp "$E2E_TMP/errors" "$TIMING_KEEP.$TIMING_CASE.errors"; }
got=$(wc -l <"$E2E_TMP/errors")
((got == 2 * rings)) || e2e_log "$got edges recorded, not $((2 * rings)): $(events | head -c 300)"
sort -g "$E2E_TMP/errors" | awk '
    { v[++n] = $1 }
    END {
        if (!n) { print "figures: no edges"; exit }
        med = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        r = 0.99 * n; i = int(r); if (i < r) i++
        printf "figures: edges %3d  median %+7.3f ms  p99 %+7.3f ms  max %+7.3f ms\n", n, med, v[i], v[n]
    }'
# The two kinds of edge apart: an on edge opens the port first (its lock file, its settings).
for kind in on off; do
    awk -v k="$kind" '$2 == k { print $1 }' "$E2E_TMP/errors" | sort -g | awk -v k="$kind" '
        { v[++n] = $1 }
        END { if (n) printf "%-3s edges %3d: median %+7.3f ms, min %+7.3f, max %+7.3f\n", k, n, v[int((n + 1) / 2)], v[1], v[n] }' >&2
done
awk '$2 == "on" && $3 != "-" { print $1 - $3 }' "$E2E_TMP/errors" | sort -g | awk '
    { v[++n] = $1 }
    END { if (n) printf "from the port opened to its on edge: median %.3f ms, max %.3f\n", v[int((n + 1) / 2)], v[n] }' >&2
