#!/usr/bin/env bash
# Sets up, builds and starts Orvana.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DORVANA_TESTS=OFF -DORVANA_BENCH=OFF
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "run: no display found; starting Orvana on Qt's offscreen platform (nothing will be shown)."
  export QT_QPA_PLATFORM=offscreen
fi
exec ./build/orvana
