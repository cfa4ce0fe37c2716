#!/usr/bin/env bash
# Builds Hammerhouse and starts the game in a window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build build/default -j "$(nproc 2>/dev/null || echo 2)" --target hammerhouse
exec build/default/hammerhouse "$@"
