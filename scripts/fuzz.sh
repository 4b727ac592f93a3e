#!/usr/bin/env bash
# Runs each fuzzer for the given number of seconds (default 60) from its committed seed corpus.
#   scripts/fuzz.sh 600        a long run by hand
# A crash leaves its input in build-fuzz/artifacts/ and fails the script; turn it into a test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
mkdir -p build-fuzz/artifacts
# One fuzzer on each processor at a time.
run() {
  local target=$1 work=build-fuzz/corpus-$1
  mkdir -p "$work"
  build-fuzz/fuzz_$target "$work" "fuzz/corpus/$target" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix=build-fuzz/artifacts/$target- -print_final_stats=1 2>build-fuzz/$target.log
}
targets=(field_number normalise_field settings_reader holidays)
failed=()
for ((i = 0; i < ${#targets[@]}; i += $(nproc))); do
  pids=()
  for target in "${targets[@]:i:$(nproc)}"; do
    echo "fuzz: $target for ${seconds}s"
    run "$target" &
    pids+=("$!:$target")
  done
  for entry in "${pids[@]}"; do
    wait "${entry%%:*}" || failed+=("${entry#*:}")
  done
done
for target in "${targets[@]}"; do
  echo "fuzz: $target: $(grep -E 'Done' build-fuzz/$target.log | tail -1)"
done
for target in "${failed[@]}"; do
  tail -40 "build-fuzz/$target.log"
  echo "fuzz: $target FAILED"
done
((${#failed[@]} == 0)) || exit 1
echo "fuzz: no crash"
