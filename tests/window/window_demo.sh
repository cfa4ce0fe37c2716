#!/usr/bin/env bash
# The scripted child plays every activity in a real window (under Xvfb), on the wall clock: the
# raster worker, the photos' thread and the ads' worker all run beside the main thread. Exit 0 when
# every activity was finished and the game ended cleanly. scripts/test.sh runs it under
# ThreadSanitizer (which ends the game with its own status on a report).
# Usage: window_demo.sh GAME_BINARY [LOG_FILE]
set -uo pipefail
bin="$1"
log="${2:-/dev/stderr}"
command -v Xvfb >/dev/null || { echo "window_demo: no Xvfb here; skipped"; exit 0; }
tmp=$(mktemp -d)
xpid=""
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "window_demo: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$tmp/display")"
# The demo takes about four minutes; one that stops getting on is ended after ten.
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0 \
  timeout 600 "$bin" --demo --seed 1 --data-dir "$tmp/data" >"$tmp/out" 2>"$log"
rc=$?
[ "$rc" -eq 124 ] && echo "window_demo: the demo did not end within ten minutes"
cat "$tmp/out"
[ "$rc" -eq 0 ] || echo "window_demo: the game ended with status $rc (its log: $log)"
exit "$rc"
