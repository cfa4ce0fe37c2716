#!/usr/bin/env bash
# Builds Hammerhouse and runs every test: the normal build, then the AddressSanitizer +
# UndefinedBehaviorSanitizer build. Installs what it needs first (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
# Tests never need a display or a sound card.
export SDL_AUDIODRIVER=dummy
unset DISPLAY || true
export SDL_VIDEODRIVER=dummy

# The committed .clang-format holds where the code is formatted (scripts/check_format.sh says which).
bash scripts/check_format.sh
# Modules include only what the module graph of docs/ARCHITECTURE.md allows.
python3 scripts/check_layers.py

# Warnings (-Wall -Wextra -Wshadow -Wconversion, the whole tree) are errors here, in each build type:
# RelWithDebInfo (default: everything, tested), Release (release: everything, as a packager builds it),
# Debug (asan: everything, tested) with gcc; RelWithDebInfo with clang (fuzz: everything, tested)
# and under ThreadSanitizer (tsan: the sdk's and the ads' tests, and the game in a window).
cmake --preset default -DHH_WERROR=ON >/dev/null
cmake --build build/default -j "$jobs"
ctest --preset default -j "$jobs"

# The browser build (scripts/web.sh: the libraries from Debian's sources, cached outside the clone,
# then the game) and its test in Debian's Chromium, by touch (scripts/web_test.sh).
if [ "${HH_SKIP_WEB:-0}" != "1" ]; then
  echo "test: the browser build and its test in Chromium"
  HH_WEB_JOBS="$jobs" bash scripts/web.sh
  bash scripts/web_test.sh
fi
cmake --preset release -DHH_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"

if [ "${HH_SKIP_SANITIZERS:-0}" != "1" ]; then
  cmake --preset asan -DHH_WERROR=ON >/dev/null
  cmake --build build/asan -j "$jobs"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp"
  ctest --preset asan -j "$jobs"

  # The monkey: random play through every scene under the sanitizers, a few seeds side by side.
  events=${HH_MONKEY_EVENTS:-50000}
  pids=()
  for seed in 1 2 3 4; do
    build/asan/hammerhouse --headless --monkey "$events" --seed "$seed" 2>"build/asan/monkey-$seed.log" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || { echo "monkey failed; its log is in build/asan/monkey-*.log"; exit 1; }
  done

  # A short run of each fuzz target (clang, libFuzzer) on the shipped files: scene and template
  # files, SVGs, the store's file. fuzz/run.sh runs them for longer.
  cmake --preset fuzz -DHH_WERROR=ON >/dev/null
  # Every test, built with clang as well (the fuzz build's libraries, with the sanitizers): a result
  # that hangs on the compiler (the order of a call's arguments, a float rounded otherwise) fails here.
  cmake --build build/fuzz -j "$jobs"
  ctest --test-dir build/fuzz -j "$jobs" --output-on-failure --timeout 600
  HH_FUZZ_JOBS="$jobs" bash fuzz/run.sh "${HH_FUZZ_SECONDS:-20}"

  # The ads run their events on a worker thread: ThreadSanitizer checks the hand-over.
  cmake --preset tsan -DHH_WERROR=ON >/dev/null
  cmake --build build/tsan -j "$jobs" --target test_sdk test_game_ads test_game_shell hammerhouse
  # The whole demo in a window, where the sprites are rasterised on a worker and the pictures kept
  # on a thread of their own: about four minutes of play on the wall clock, mostly waiting, so it
  # runs beside the tests below.
  TSAN_OPTIONS=halt_on_error=1 bash tests/window/window_demo.sh build/tsan/hammerhouse build/tsan/window-demo.log \
    >build/tsan/window-demo.out &
  window_demo=$!
  TSAN_OPTIONS=halt_on_error=1 ctest --preset tsan -j "$jobs" -R "test_sdk|test_game_ads"
  # The locked items take the rewarded video's answer from the ads' worker: their tests alone (the
  # shell's other tests fork after starting threads, which ThreadSanitizer cannot follow).
  TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/test_game_shell --gtest_filter='Locks.*'
  wait "$window_demo" || { cat build/tsan/window-demo.out; echo "the window demo failed; its log is in build/tsan/window-demo.log"; exit 1; }
fi
