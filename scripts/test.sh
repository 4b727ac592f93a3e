#!/usr/bin/env bash
# Sets up, builds and runs every test of Orvana:
#   1. a short run of each fuzzer (scripts/fuzz.sh; a long run is done by hand);
#   2. the unit and behaviour tests built with AddressSanitizer, LeakSanitizer and
#      UndefinedBehaviorSanitizer (any report fails the run);
#   3. the whole suite on the normal build, then the tests of the built program.
# Every test runs once: a test that fails is a fault to find, in the test or in the program.
# Each stage says how long it took when it ends, failed or not.
set -euo pipefail
cd "$(dirname "$0")/.."

stage_name=""
stage_start=0
end_stage() {
    [[ -n "$stage_name" ]] || return 0
    echo "== $stage_name: $((SECONDS - stage_start)) s${1:+ ($1)}"
    stage_name=""
}
stage() {
    end_stage
    stage_name=$1
    stage_start=$SECONDS
    echo "== $stage_name"
}
trap 'status=$?; ((status == 0)) && end_stage || end_stage "failed, status $status"' EXIT

stage "setup"
bash scripts/setup.sh --tests

jobs=$(nproc)
stage "build"
bash scripts/build.sh -DORVANA_TESTS=ON -DORVANA_BENCH=ON

stage "build with sanitizers"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVANA_SANITIZE=ON -DORVANA_TESTS=ON -DORVANA_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"

stage "fuzzers, short run"
bash scripts/fuzz.sh "${ORVANA_FUZZ_SECONDS:-15}"

stage "tests with sanitizers"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
(cd build-asan && ctest --output-on-failure -j2 --timeout 600 -E '^e2e_')
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

stage "tests"
cd build
ctest --output-on-failure -j2 --timeout 600 -E '^e2e_'

# The tests of the built program run in real time on X servers of their own, beside whatever
# else the machine is doing; their waits allow for a slow machine, so each runs once.
stage "tests of the built program"
ctest --output-on-failure --timeout 600 -R '^e2e_'
