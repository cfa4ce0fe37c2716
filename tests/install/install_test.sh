#!/usr/bin/env bash
# The installed game and its package: installed into a temporary prefix and moved elsewhere, the
# binary finds its content and font beside itself and plays with no build or source tree in sight;
# without them it says so and stops; --content gives them back; the CPack archive does the same.
# The installed binary is stripped, its symbols kept aside; the packed content draws every scene as
# the sources do; an optimised build's install zips to PACKAGE_LIMIT bytes or less.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR [PACKAGE_LIMIT]
set -euo pipefail
build=$1
source=$2
package_limit=${3:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
fail() { echo "install test: $*" >&2; exit 1; }

# Plays PREFIX's game for a few frames from a folder of its own; no line of the log is an error.
play() {
  local prefix=$1 name=$2
  shift 2
  mkdir -p "$tmp/run-$name"
  (cd "$tmp/run-$name" && "$prefix/bin/hammerhouse" --headless --frames 180 --data-dir "$tmp/run-$name" \
      --screenshot "$tmp/run-$name/shot.png" "$@" 2>"$tmp/run-$name/log") ||
    { cat "$tmp/run-$name/log" >&2; fail "$name: the game exited $?"; }
  if grep -i "error" "$tmp/run-$name/log" >&2; then fail "$name: errors in the log"; fi
  [ -s "$tmp/run-$name/shot.png" ] || fail "$name: no screenshot"
}

# What a prefix must hold: the binary, the scenes, sprites, sounds, and the font with its licence.
check_layout() {
  local p=$1
  [ -x "$p/bin/hammerhouse" ] || fail "no bin/hammerhouse in $p"
  local share=$p/share/hammerhouse
  [ -f "$share/home/Main.scene.json" ] || fail "no home screen in $share"
  [ -f "$share/boot/Boot.scene.json" ] || fail "no boot scene in $share"
  [ -n "$(find "$share" -name '*.svg' -print -quit)" ] || fail "no sprites in $share"
  [ -n "$(find "$share" \( -name '*.wav' -o -name '*.ogg' \) -print -quit)" ] || fail "no sounds in $share"
  local font
  font=$(find "$share/common/fonts" -name '*-Regular.ttf' -print -quit 2>/dev/null)
  [ -n "$font" ] || fail "no font in $share"
  [ -f "${font%-Regular.ttf}-LICENSE.txt" ] || fail "no licence beside $font"
}

cmake --install "$build" --prefix "$tmp/installed" >/dev/null
mv "$tmp/installed" "$tmp/moved"  # nothing of the prefix it was installed to is remembered
check_layout "$tmp/moved"
play "$tmp/moved" installed

# Stripped as installed; the symbols stay in the build tree, and the binary names their file.
if readelf -S "$tmp/moved/bin/hammerhouse" | grep -qE '\.symtab|\.debug_info'; then fail "the installed binary is not stripped"; fi
readelf -S "$tmp/moved/bin/hammerhouse" | grep -q '\.gnu_debuglink' || fail "the installed binary names no symbol file"
readelf -S "$build/hammerhouse.debug" 2>/dev/null | grep -q '\.symtab' || fail "no symbols kept in $build/hammerhouse.debug"

# The packed content draws what the sources draw: each scene's picture, the same pixels (the texts
# with the cut font, the sprites from the smaller files).
for scene in $(find "$source/game/scenes" -name '*.scene.json' -printf '%f\n' | sed 's/\.scene\.json$//' | sort); do
  for from in packed source; do
    args=(--headless --frames 10 --seed 7 --scene "$scene" --data-dir "$tmp/shots-$from" --screenshot "$tmp/shots-$from/$scene.png")
    [ "$from" = source ] && args+=(--content "$source/game/scenes")
    mkdir -p "$tmp/shots-$from"
    "$tmp/moved/bin/hammerhouse" "${args[@]}" 2>>"$tmp/shots-$from.log" || { cat "$tmp/shots-$from.log" >&2; fail "$scene from the $from content: the game exited"; }
  done
  cmp -s "$tmp/shots-packed/$scene.png" "$tmp/shots-source/$scene.png" || fail "$scene: the packed content draws differently from the sources"
done

# The package, zipped, stays small (optimised builds only: a debug or sanitised binary is larger).
if [ -n "$package_limit" ]; then
  size=$(python3 - "$tmp/moved" "$tmp/package.zip" <<'PY'
import os, sys, zipfile
top, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for root, dirs, files in os.walk(top):
        for f in sorted(files):
            z.write(os.path.join(root, f), os.path.relpath(os.path.join(root, f), top))
print(os.path.getsize(out))
PY
)
  [ "$size" -le "$package_limit" ] || fail "the install zips to $size bytes, over $package_limit"
  echo "install test: the install zips to $size bytes (at most $package_limit)"
fi

# The binary knows no path of the build or the source tree, and every library it needs resolves.
if ldd "$tmp/moved/bin/hammerhouse" | grep -q "not found"; then fail "a runtime library is missing"; fi
if ldd "$tmp/moved/bin/hammerhouse" | grep -qF -e "$build" -e "$source"; then fail "a library from the build tree"; fi

# Without its content it says where it looked and stops; --content points it elsewhere.
mv "$tmp/moved/share" "$tmp/share-aside"
if (cd "$tmp" && "$tmp/moved/bin/hammerhouse" --headless --frames 5 --data-dir "$tmp" 2>"$tmp/nocontent.log"); then
  fail "it ran with no content"
fi
grep -q "give --content DIR" "$tmp/nocontent.log" || { cat "$tmp/nocontent.log" >&2; fail "no clear line without content"; }
play "$tmp/moved" content --content "$tmp/share-aside/hammerhouse"

# The package: the archive of the install, unpacked anywhere, plays the same way.
(cd "$build" && cpack -G TGZ -B "$tmp/pkg" >/dev/null) || fail "cpack failed"
archive=$(find "$tmp/pkg" -maxdepth 1 -name 'hammerhouse-*.tar.gz' -print -quit)
[ -n "$archive" ] || fail "no archive"
mkdir -p "$tmp/unpacked"
tar -xzf "$archive" -C "$tmp/unpacked"
top=$(find "$tmp/unpacked" -mindepth 1 -maxdepth 1 -type d -print -quit)
check_layout "$top"
# (Debug and sanitizer builds keep their sources' names for asserts and reports; the content folder
# must not be compiled in.)
if grep -qaF "$source/game/scenes" "$top/bin/hammerhouse"; then fail "the packaged binary names the source content"; fi
play "$top" package
echo "install test: installed, moved, packaged and played"
