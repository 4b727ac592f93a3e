#!/usr/bin/env bash
# Sets up, builds and runs every test of Orvana.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
bash scripts/build.sh -DORVANA_TESTS=ON -DORVANA_BENCH=ON
cd build
ctest --output-on-failure -j2 --timeout 600
