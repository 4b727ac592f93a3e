#!/usr/bin/env bash
# Sets up, builds and runs every test of Orvana:
#   1. a short run of each fuzzer (scripts/fuzz.sh; a long run is done by hand);
#   2. the unit and behaviour tests built with AddressSanitizer, LeakSanitizer and
#      UndefinedBehaviorSanitizer (any report fails the run);
#   3. the whole suite on the normal build, then the tests of the built program (a failing one
#      is run a second time, and both results are printed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests

jobs=$(nproc)
echo "== build"
bash scripts/build.sh -DORVANA_TESTS=ON -DORVANA_BENCH=ON

echo "== build with sanitizers"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVANA_SANITIZE=ON -DORVANA_TESTS=ON -DORVANA_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"

echo "== fuzzers, short run"
bash scripts/fuzz.sh "${ORVANA_FUZZ_SECONDS:-15}"

echo "== tests with sanitizers"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
(cd build-asan && ctest --output-on-failure -j2 --timeout 600 -E '^e2e_')
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

echo "== tests"
cd build
ctest --output-on-failure -j2 --timeout 600 -E '^e2e_'

# The tests of the built program run in real time on X servers of their own, beside whatever
# else the machine is doing. One that fails is run once more; both results stay in the output.
echo "== tests of the built program"
ctest --output-on-failure --timeout 600 -R '^e2e_' --repeat until-pass:2
