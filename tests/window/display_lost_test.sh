#!/usr/bin/env bash
# The display goes away under the game: the X server the window is on is killed mid-play. The game
# must end in order, at once, with one line saying why and exit status 0 (the build under test may
# be the sanitized one: a use after free or a leak at exit fails it here).
# Usage: display_lost_test.sh GAME_BINARY
set -uo pipefail
bin="$1"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "display_lost_test: no $tool here; skipped"; exit 77; }
done
tmp=$(mktemp -d)
xpid="" gpid=""
cleanup() {
  [ -n "$gpid" ] && kill -9 "$gpid" 2>/dev/null
  [ -n "$xpid" ] && kill -9 "$xpid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "display_lost_test: $*"
  echo "--- the game's output:"
  cat "$tmp/out" "$tmp/err"
  exit 1
}

exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$tmp/display")"
unset SDL_VIDEODRIVER
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0 \
  "$bin" --seed 1 --data-dir "$tmp/data" >"$tmp/out" 2>"$tmp/err" &
gpid=$!
timeout 60 xdotool search --sync --name Hammerhouse >/dev/null || fail "the window did not open"
# Playing: the home screen is up and its ads have come in.
sleep 3
kill -0 "$gpid" 2>/dev/null || fail "the game ended before the display went away"
kill "$xpid"
wait "$xpid" 2>/dev/null
xpid=""

# It ends by itself, soon.
for _ in $(seq 300); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$gpid" 2>/dev/null && fail "the game was still running 30 s after its display went away"
wait "$gpid"
rc=$?
gpid=""
[ "$rc" -eq 0 ] || fail "the game ended with status $rc"
grep -q "the display was lost" "$tmp/err" || fail "no line says the display was lost"
[ "$(grep -c "the display was lost" "$tmp/err")" -eq 1 ] || fail "the loss was reported more than once"
if grep -E "Sanitizer|runtime error|fatal IO error" "$tmp/err" >/dev/null; then fail "the end was not clean"; fi
echo "display_lost_test: the game ended in order when its display went away"
