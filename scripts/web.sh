#!/usr/bin/env bash
# Builds Hammerhouse for the browser: a folder any static server can serve (build/web/site).
#   scripts/web.sh            build it, print the folder and the sizes a first visit transfers
#   scripts/web.sh --serve    build it, then serve it on http://localhost:8080 (--port N to change)
#   scripts/web.sh --engine-tests   also build the engine's and the game's tests for the browser's
#                             machine (build/web-tests) and run them under node
# On a fresh Debian 12 machine it installs what it needs with apt-get (emscripten, the sources of
# SDL2 and its libraries, FreeType and SQLite), builds those libraries once into a cache outside the
# clone (HH_WEB_CACHE, default ~/.cache/hammerhouse-web; reused while their versions, the compiler
# and web/deps.sh stay the same), then the game. Nothing is downloaded but Debian's packages.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

serve=0
engine_tests=0
port=${HH_WEB_PORT:-8080}
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1 ;;
    --engine-tests) engine_tests=1 ;;
    --port)
      port=${2:?--port needs a number}
      shift
      ;;
    -h | --help)
      sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "web.sh: unknown option '$1' (--serve, --port N)" >&2
      exit 2
      ;;
  esac
  shift
done
jobs=${HH_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}

bash scripts/setup.sh
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
pkgs=(emscripten dpkg-dev tcl nodejs)
command -v npm >/dev/null || pkgs+=(npm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's own mirror, for the source packages, beside the binary packages the machine already uses.
src_list=/etc/apt/sources.list.d/hammerhouse-web-src.sources
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  uris=$(grep -hsE '^URIs:.*debian' /etc/apt/sources.list.d/*.sources | grep -v security | head -1 | sed 's/^URIs: *//')
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  if [ -z "$uris" ]; then
    uris=$(awk '$1 == "deb" && $0 ~ /debian/ && $0 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  fi
  uris=${uris:-http://deb.debian.org/debian}
  echo "web: adding Debian's source packages ($uris $suite) in $src_list"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uris" "$suite" "$suite" | $SUDO tee "$src_list" >/dev/null
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Emscripten's tools need the machine's node modules.
export NODE_PATH=/usr/share/nodejs

# ---- the libraries, from Debian's sources, once ----------------------------------------------------
sources=$(apt-get source --print-uris -qq libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype sqlite3 |
  grep -o "'[^']*\.dsc'" | sed "s|.*/||; s|'||g" | sort)
if [ -z "$sources" ]; then
  echo "web: apt-get cannot find the source packages (is the deb-src list in place?)" >&2
  exit 1
fi
key=$( (
  echo "$sources"
  emcc --version 2>/dev/null | sed -n 1p
  cat web/deps.sh
) | sha256sum | cut -c1-16)
cache=${HH_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/hammerhouse-web}
deps="$cache/deps-$key"
if [ ! -f "$deps/done" ]; then
  echo "web: building the libraries from $(echo "$sources" | tr '\n' ' ')into $deps"
  rm -rf "$deps.tmp"
  mkdir -p "$cache"
  start=$(date +%s)
  bash web/deps.sh "$deps.tmp" "$jobs"
  rm -rf "$deps"
  mv "$deps.tmp" "$deps"
  # deps.sh wrote its folder into the pkg-config files: they follow the move.
  sed -i "s|$deps.tmp|$deps|g" "$deps"/lib/pkgconfig/*.pc
  touch "$deps/done"
  echo "web: the libraries took $(($(date +%s) - start)) s"
else
  echo "web: the libraries are cached in $deps"
fi

# ---- the game ---------------------------------------------------------------------------------------
configure() {  # configure BUILD_DIR [cmake options...]
  local dir=$1
  shift
  PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH="" cmake -S . -B "$dir" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_BUILD_TYPE=Release -DHH_WERROR=ON -DHH_BUILD_BENCH=OFF \
    -DCMAKE_FIND_ROOT_PATH="$deps" -DCMAKE_PREFIX_PATH="$deps" "$@" >/dev/null
}
build=build/web
configure "$build"
cmake --build "$build" -j "$jobs" --target hammerhouse
if [ "$engine_tests" = 1 ]; then
  configure build/web-tests -DHH_WEB_TESTS=ON
  cmake --build build/web-tests -j "$jobs"
  (cd build/web-tests && ctest -j "$jobs" --output-on-failure) || echo "web: some tests fail under node (see above)"
fi

# ---- the rest of the site: icons from the game's art, the manifest, the service worker ------------
site="$build/site"
icon_tool="$build/icon"
if [ ! -x "$icon_tool" ] || [ web/icon.c -nt "$icon_tool" ]; then
  # shellcheck disable=SC2046
  cc -O2 -o "$icon_tool" web/icon.c $(pkg-config --cflags --libs sdl2 SDL2_image)
fi
for size in 192 512; do
  SDL_VIDEODRIVER=dummy "$icon_tool" game/scenes/exterior/sprites/house_frame.svg "$size" "$site/icon-$size.png"
done
cp web/manifest.webmanifest "$site/"
files=(index.html index.js index.wasm index.data index.worker.js manifest.webmanifest icon-192.png icon-512.png)
for f in "${files[@]}"; do
  [ -f "$site/$f" ] || {
    echo "web: $site/$f is missing after the build" >&2
    exit 1
  }
done
version=$( (cd "$site" && sha256sum "${files[@]}") | sha256sum | cut -c1-16)
list=$(printf '"./%s",' "${files[@]}")
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|[${list%,}]|" web/sw.js >"$site/sw.js"

echo "web: built $root/$site"
node web/sizes.js "$site" "${files[@]}" sw.js

if [ "$serve" = 1 ]; then
  exec node web/serve.js "$site" "$port"
fi
