#!/usr/bin/env bash
# Installs the Debian packages Hammerhouse builds and tests with, if any are missing.
# Safe to run again: it only calls apt-get when something is absent.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config ninja-build
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libglm-dev nlohmann-json3-dev libsqlite3-dev libtweeny-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-sil-andika clang-format python3
  xvfb xdotool imagemagick sox python3-fonttools
  clang libclang-rt-14-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
