#!/usr/bin/env bash
# Configures and builds into build/ (the program is build/orvana).
#   scripts/build.sh [CMAKE_OPTION...]                          everything
#   scripts/build.sh --target T... -- [CMAKE_OPTION...]         only the targets named
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
if [[ ${1:-} == --target ]]; then
    shift
    while (($#)) && [[ $1 != -- ]]; do
        targets+=("$1")
        shift
    done
    (($#)) && shift # the --
fi
# Ninja where there is one (scripts/setup.sh installs it): it starts the next job sooner and
# checks what is up to date faster than make.
generator=()
if [[ ! -f build/CMakeCache.txt ]] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build build -j"$(nproc)" ${targets[@]:+--target "${targets[@]}"}
