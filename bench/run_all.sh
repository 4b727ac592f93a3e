#!/usr/bin/env bash
# Runs every benchmark of the project, one after the other, and prints one table of their
# figures, with the date and the machine at the top. Prints only; it passes or fails nothing.
#
#   bench/run_all.sh [soak minutes]     (default 3: a short soak; 30 for the long one)
#
# Expects a build in build/ (or $ORVANA_BUILD_DIR). The built program runs only inside the
# sandbox of tests/e2e/lib.sh, which needs root: without root those rows are left out with a note.
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
build=${ORVANA_BUILD_DIR:-$here/../build}
build=$(readlink -f "$build")
soak_minutes=${1:-3}
startup_runs=${STARTUP_RUNS:-10}
export ORVANA_BIN=${ORVANA_BIN:-$build/orvana}
export ORVANA_FAKE_TTY=${ORVANA_FAKE_TTY:-$build/tests/liborvana_fake_tty.so}

work=$(mktemp -d /tmp/orvana-bench.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT

rows=()
row() { rows+=("$(printf '%-58s %s' "$1" "$2")"); }
note() { echo "[run_all $(date +%T)] $*" >&2; }
# A benchmark executable: runs it into $work/<name>.out; fails (with a row saying why) if absent.
run_exe() { # name label [arguments...]
    local name=$1 label=$2 exe=$build/bench/$1
    shift 2
    if [[ ! -x "$exe" ]]; then
        row "$label" "skipped: $exe is not built in this tree"
        return 1
    fi
    note "running $name"
    if ! (cd "$work" && QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} timeout 900 "$exe" "$@") >"$work/$name.out" 2>"$work/$name.err"; then
        row "$label" "failed to run: $(tail -n1 "$work/$name.err")"
        return 1
    fi
}
# The output lines of a benchmark whose form this script does not know, as rows of their own.
rows_of() { # name label
    local first=1 line
    while IFS= read -r line; do
        [[ -n "${line// /}" ]] || continue
        if ((first)); then row "$2" "$line"; first=0; else row "" "$line"; fi
    done <"$work/$1.out"
}
value_of() { # file key: the number after "key" (as "key: 1.23" or "key=1.23")
    awk -v k="$2" '{ for (i = 1; i <= NF; i++) if ($i == k ":" || $i == k) { print $(i + 1); exit }
                     else if (index($i, k "=") == 1) { print substr($i, length(k) + 2); exit } }' "$1"
}

# ---------------------------------------------------------------- in-process benchmarks

if run_exe bench_ring_edges "ring edge error"; then
    rows_of bench_ring_edges "ring edge error (median, p99; 500 ms tick)"
fi
if run_exe bench_idle_wakeups "idle wake-ups per second"; then
    rows_of bench_idle_wakeups "idle wake-ups per second"
fi
if run_exe bench_save "save, press to board painted"; then
    row "save, press to board painted" "median $(value_of "$work/bench_save.out" median) ms, p90 $(value_of "$work/bench_save.out" p90) ms ($(value_of "$work/bench_save.out" saves) saves, INI store on disk)"
fi
if run_exe bench_store "store save + read"; then
    rows_of bench_store "store save + read"
fi

# ---------------------------------------------------------------- the built program

if [[ $(id -u) -ne 0 ]]; then
    row "start to window shown" "skipped: the built program runs only in the sandbox, which needs root"
    row "memory (RSS), soak" "skipped: needs root"
elif [[ ! -x "$ORVANA_BIN" || ! -f "$ORVANA_FAKE_TTY" ]]; then
    row "start to window shown" "skipped: no built program or port stand-in under $build"
    row "memory (RSS), soak" "skipped: no built program or port stand-in under $build"
else
    note "running startup_to_window.sh ($startup_runs runs each)"
    if bash "$here/startup_to_window.sh" "$startup_runs" >"$work/startup.out" 2>"$work/startup.err"; then
        while IFS= read -r line; do
            label=$(sed -E 's/ +n=[0-9]+ .*//' <<<"$line")
            figures=$(awk '{ for (i = 1; i <= NF; i++) if ($i == "median" || $i == "p90") printf "%s%s %s ms", (n++ ? ", " : ""), $i, $(i + 1) }' <<<"$line")
            row "${label/: start -> / start to window }" "$figures ($startup_runs runs)"
        done < <(grep ' n=' "$work/startup.out")
    else
        row "start to window shown" "failed: $(tail -n1 "$work/startup.err")"
    fi

    note "running soak.sh for $soak_minutes min"
    if bash "$here/soak.sh" "$soak_minutes" >"$work/soak.out" 2>"$work/soak.err"; then
        summary=$(grep '^soak summary:' "$work/soak.out" | sed 's/^soak summary://')
        get() { awk -v k="$1" '{ for (i = 1; i <= NF; i++) if (index($i, k "=") == 1) print substr($i, length(k) + 2) }' <<<"$summary"; }
        row "memory (RSS) after start" "$(get rss_start_kb) kB"
        row "memory (RSS) after the soak" "$(get rss_end_kb) kB (after $soak_minutes min, CPU $(get cpu_end_s) s in all)"
        row "soak: real edge error (built program)" "median $(get median) ms, p99 $(get p99) ms, worst |$(get worst_abs)| ms ($(get edges) edges, $(get rings)/$(get expected_rings) rings, $(get faults) faults)"
    else
        row "memory (RSS), soak" "failed: $(tail -n1 "$work/soak.err")"
    fi
fi

# ---------------------------------------------------------------- the table

cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
[[ -n "$cpu" ]] || cpu=$(uname -m)
echo "Orvana benchmarks, $(date '+%Y-%m-%d %H:%M:%S %Z')"
echo "machine: $cpu, $(nproc) cores ($(getconf _NPROCESSORS_ONLN) online), $(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo), Linux $(uname -r)"
echo "build: $build ($(git -C "$here/.." describe --always --dirty 2>/dev/null || echo 'no git'))"
printf '%s\n' "$(printf '%0.s-' {1..100})"
printf '%-58s %s\n' "figure" "value"
printf '%s\n' "$(printf '%0.s-' {1..100})"
printf '%s\n' "${rows[@]}"
printf '%s\n' "$(printf '%0.s-' {1..100})"
