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
for target in field_number normalise_field settings_reader holidays; do
  work=build-fuzz/corpus-$target
  mkdir -p "$work"
  echo "fuzz: $target for ${seconds}s"
  build-fuzz/fuzz_$target "$work" "fuzz/corpus/$target" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix=build-fuzz/artifacts/$target- -print_final_stats=1 2>build-fuzz/$target.log \
    || { tail -40 build-fuzz/$target.log; echo "fuzz: $target FAILED"; exit 1; }
  grep -E 'stat::number_of_executed_units|Done' build-fuzz/$target.log | tail -2
done
echo "fuzz: no crash"
