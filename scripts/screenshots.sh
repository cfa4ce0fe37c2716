#!/usr/bin/env bash
# Takes the README's screenshots with the game itself: headless where the scripted child (--demo,
# seeded so that it makes the same choices every time) or a fixed number of frames reaches the
# moment shown, and in a window under Xvfb where a grown-up's taps lead there (the gate and the
# grown-ups' corner, tapped with xdotool and taken with ImageMagick's import), the resting screen
# headless again once the limit set in the corner is played.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default build/default; writes docs/screenshot*.png)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/default}/hammerhouse"
out=docs
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy
# The grown-ups' texts in English, whatever the desktop speaks.
export LANGUAGE=en LANG=en_GB.UTF-8

# A demo stopped before its end exits 1; what counts is that the picture was written.
run() { "$bin" --headless "$@" >/dev/null 2>&1 || true; }
shot() {
  rm -f "$out/$1"
  shift
  run "$@"
}
check() { for f in "$@"; do [ -s "$out/$f" ] || { echo "screenshots: $f was not written" >&2; exit 1; }; done; }
demo_at() {
  shot "$2" --demo --seed 1 --frames "$1" --data-dir "$tmp/demo$1" --screenshot "$out/$2"
  check "$2"
}

# The home screen once a first run has answered the consent question.
run --frames 10 --data-dir "$tmp/home"
shot screenshot.png --frames 300 --data-dir "$tmp/home" --screenshot "$out/screenshot.png"
check screenshot.png
# The scripted child's way through the activities.
demo_at 4085 screenshot-frame-done.png        # the frame built, its stars flying
demo_at 7835 screenshot-exterior-done.png     # the exterior dressed, its buttons come up
demo_at 8975 screenshot-interior-done.png     # the room furnished, its buttons come up
demo_at 9950 screenshot-picture.png           # half way round the shape with the crayon
demo_at 13000 screenshot-puzzle-half.png      # six pieces on the board, the seventh in the hand
demo_at 14000 screenshot-gallery.png          # the gallery of the houses it made
shot screenshot-demo.png --frames 120 --scene Demo --screenshot "$out/screenshot-demo.png"
# The home screen after a whole demo: the newest house in its frame.
run --demo --seed 1 --data-dir "$tmp/after"
shot screenshot-home-photo.png --frames 300 --data-dir "$tmp/after" --screenshot "$out/screenshot-home-photo.png"
check screenshot-demo.png screenshot-home-photo.png

# In the window: the gear, the gate (its question comes from the seed: nine times seven), the
# corner with the music switched off and a limit of ten minutes a day.
# whatever the desktop's language.
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$tmp/display")"
SDL_FRAMEBUFFER_ACCELERATION=0 "$bin" --seed 1 --data-dir "$tmp/home" >/dev/null 2>&1 &
game=$!
pids+=($game)
wid=$(xdotool search --sync --name Hammerhouse | head -1)
tap() {
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  sleep 0.4
}
sleep 3
tap 1230 118
sleep 1.5
import -window root "$out/screenshot-gate.png"
tap 517 587
tap 755 472
tap 993 356
sleep 1.5
tap 154 363
tap 543 363
sleep 1
import -window root "$out/screenshot-corner.png"
check screenshot-gate.png screenshot-corner.png
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
# The ten minutes of that limit played on the home screen: the resting screen, the music faded.
shot screenshot-rest.png --frames 6100 --dt 0.1 --data-dir "$tmp/home" --screenshot "$out/screenshot-rest.png"
check screenshot-rest.png
echo "screenshots: written to $out/"
