#!/usr/bin/env bash
# Sets up, builds and runs every test of Orvana:
#   1. the normal build (the programs first), and the unit and behaviour tests of the windows,
#      orvanactl, the record and the service's files;
#   2. the tests of the built programs, side by side, in the background beside the stages that
#      follow (they mostly wait for bell times on the wall clock, and a machine that is busy
#      building is a load they must stand);
#   3. a short run of each fuzzer (scripts/fuzz.sh; a long run is done by hand);
#   4. the core's and the platform's tests built with AddressSanitizer, LeakSanitizer and
#      UndefinedBehaviorSanitizer (any report fails the run);
#   5. the tests that drive the core from plain threads, built with ThreadSanitizer (any report
#      fails the run).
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
# Ninja for a new build folder (an existing one keeps the generator it was made with).
generator() {
    [[ -f $1/CMakeCache.txt ]] || echo "-G Ninja"
}
e2e_pid=""
finish() {
    local status=$?
    ((status == 0)) && end_stage || end_stage "failed, status $status"
    if [[ -n "$e2e_pid" ]] && kill -0 "$e2e_pid" 2>/dev/null; then
        # CTest ends its tests (and their sandboxes clean up after themselves) on SIGINT.
        kill -INT "$e2e_pid" 2>/dev/null
        wait "$e2e_pid" 2>/dev/null
    fi
    return "$status"
}
trap finish EXIT

stage "setup"
bash scripts/setup.sh --tests

jobs=$(nproc)
stage "build the programs"
# Line tables only for the debugger (-g1): about a sixth less compiling than full debug data, and
# every report of a failing test or a sanitizer still names its file and line.
# The core's and the platform's tests are built once, with the sanitizers, below.
# Clang (which the tests need for the fuzzers anyway): it loads the precompiled Qt headers lazily
# and builds the programs and their tests in about two thirds of the processor time GCC takes.
# Every build here is a unity build (a library's sources compiled a few at a time as one): the
# headers they share are read and their templates made once per batch, about a third less
# compiling than file by file. A name that two files of one library both define, each for itself,
# fails it here; scripts/build.sh, unless given this setting, compiles file by file.
unity=-DCMAKE_UNITY_BUILD=ON
CC=clang CXX=clang++ bash scripts/build.sh --target orvana orvanad orvanactl orvana_fake_tty orvana_press_on_fold orvana_pixels \
    orvana_hold_keys -- -DORVANA_TESTS=ON -DORVANA_CORE_TESTS=OFF -DORVANA_BENCH=ON $unity \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
end_stage

stage "build the rest (tests, benchmarks)"
cmake --build build -j"$jobs"

stage "tests"
(cd build && ctest --output-on-failure -j2 --timeout 600 -E '^e2e_')
end_stage

# The tests of the built programs run in real time on X servers (and system buses) of their own,
# each in a sandbox of its own, so they run all at once. Their output is shown when they are done.
e2e_log=$PWD/build/e2e.log
e2e_started=$SECONDS
echo "== tests of the built programs: started in the background (output in $e2e_log)"
(
    cd build
    status=0
    ctest --output-on-failure --timeout 600 -j"${ORVANA_E2E_JOBS:-16}" -R '^e2e_' || status=$?
    echo "== tests of the built programs: $((SECONDS - e2e_started)) s"
    exit $status
) >"$e2e_log" 2>&1 &
e2e_pid=$!

# Everything from here on runs beside the tests of the built programs, which measure how soon the
# programs act (a ring's edges, a key's release, a pop-up): it yields to them (nice), taking the
# processors' time they leave, so that their figures are the programs' own and not the queue
# behind a compiler. The work is the same; only who waits changes.
yield=(nice -n 10)

# The sanitizers judge the core: the schedule, the clock, the ring cycle, the bell line, the
# shutdown and the store, with the real file. The windows' tests run on the normal build only.
stage "build with sanitizers (the core's and the platform's tests)"
CC=clang CXX=clang++ "${yield[@]}" cmake -S . -B build-asan $(generator build-asan) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DORVANA_SANITIZE=ON -DORVANA_TESTS=ON \
    -DORVANA_BENCH=OFF $unity >/dev/null
"${yield[@]}" cmake --build build-asan -j"$jobs" --target core_tests

stage "fuzzers, short run"
"${yield[@]}" bash scripts/fuzz.sh "${ORVANA_FUZZ_SECONDS:-5}"

stage "tests with sanitizers"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
(cd build-asan && "${yield[@]}" ctest --output-on-failure -j2 --timeout 600 -L '^(core|platform)$')
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

# Two threads share nothing unguarded: the core's timers, the bell and the store run on two plain
# threads at once (no event loop between them), and a race planted on purpose must be reported.
# Qt is not built for ThreadSanitizer, so the window's tests and Qt's queued hand-offs stay out.
stage "threads with ThreadSanitizer"
"${yield[@]}" cmake -S . -B build-tsan $(generator build-tsan) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" -DORVANA_TSAN=ON -DORVANA_TESTS=ON \
    -DORVANA_BENCH=OFF $unity >/dev/null
"${yield[@]}" cmake --build build-tsan -j"$jobs" --target threaded_tests
# Qt's own libraries are not instrumented: what they do themselves (Qt Test's watchdog thread
# handing over to the main thread at the end of a run) is not judged; every access of the
# project's code is, whichever library called it.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$PWD/tests/tsan.supp"
# Without address-space randomisation: this compiler's ThreadSanitizer refuses to start on kernels
# that randomise more bits of it than it knows of.
(cd build-tsan && "${yield[@]}" setarch "$(uname -m)" -R ctest --output-on-failure -j2 --timeout 600 -L '^threads$')
unset TSAN_OPTIONS
end_stage

echo "== waiting for the tests of the built programs"
e2e_status=0
wait "$e2e_pid" || e2e_status=$?
e2e_pid=""
cat "$e2e_log"
echo "== waited for the tests of the built programs until $((SECONDS - e2e_started)) s after they started"
exit "$e2e_status"
