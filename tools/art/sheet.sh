#!/bin/bash
# usage: sheet.sh out.png files.svg...
out=$1; shift
mkdir -p /tmp/art/png; args=(); pngs=()
for f in "$@"; do n=$(basename "$f" .svg); args+=("$f" "/tmp/art/png/$n.png"); pngs+=("/tmp/art/png/$n.png"); done
/tmp/art/svg2png "${args[@]}" >/dev/null
montage -background '#9AA8B0' -label '%t %wx%h' -pointsize 12 "${pngs[@]}" -geometry '+6+6' -tile 6x "$out" 2>&1 | head -3
