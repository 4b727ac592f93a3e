#!/usr/bin/env bash
# Installs what Orvana needs on Debian 12, only what is missing.
#   scripts/setup.sh          to build and run the program
#   scripts/setup.sh --tests  also what the test suite needs
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev qt6-qpa-plugins libgl-dev
  fonts-thai-tlwg libical-dev
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(xvfb xauth xdotool x11-utils trayer util-linux procps tzdata e2fsprogs clang libclang-rt-14-dev
    libx11-dev libxtst-dev weston qt6-wayland python3 python3-dbus python3-gi dbus-daemon
    python3-pyatspi at-spi2-core systemd libxml2-utils duktape bash-builtins)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
