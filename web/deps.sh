#!/usr/bin/env bash
# Builds the libraries the browser build links, from Debian's own source packages, with emscripten,
# into PREFIX (include/, lib/, lib/pkgconfig/, share/cmake/). Called by scripts/web.sh, which keys
# the cache on the source versions, the compiler and this file. Nothing is fetched but the sources.
#   web/deps.sh PREFIX JOBS
set -euo pipefail
prefix=$1
jobs=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/hh-web-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
export NODE_PATH=/usr/share/nodejs
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"

# Everything that goes into the game shares its memory between threads: compiled with -pthread.
flags="-O2 -pthread"
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
cm() {  # cm SRC BUILD [cmake options...]
  local src=$1 build=$2
  shift 2
  cmake -S "$src" -B "$build" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 || { tail -40 "$build.log"; return 1; }
  cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 || { tail -40 "$build.log"; return 1; }
  cmake --install "$build" >>"$build.log" 2>&1 || { tail -40 "$build.log"; return 1; }
}

cd "$work"
echo "web deps: unpacking Debian's sources"
apt-get source -qq libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype sqlite3 >sources.log 2>&1 ||
  { cat sources.log; exit 1; }
src() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

echo "web deps: SDL2"
cm "$(src libsdl2)" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON -DSDL_PTHREADS=ON

echo "web deps: FreeType"
cm "$(src freetype)" freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

sdl_dir="$prefix/lib/cmake/SDL2"
echo "web deps: SDL2_image (PNG through stb_image, SVG through its own rasteriser)"
cm "$(src libsdl2-image)" image -DSDL2_DIR="$sdl_dir" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF

echo "web deps: SDL2_mixer (WAV, and Ogg through stb_vorbis)"
cm "$(src libsdl2-mixer)" mixer -DSDL2_DIR="$sdl_dir" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON

echo "web deps: SDL2_ttf"
cm "$(src libsdl2-ttf)" ttf -DSDL2_DIR="$sdl_dir" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
  -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"

echo "web deps: SQLite (its single-file form made on this machine)"
sq=$(src sqlite3)
mkdir sqlite && (cd sqlite && "$sq/configure" --disable-tcl >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) ||
  { tail -30 sqlite/*.log; exit 1; }
emcc $flags -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -c sqlite/sqlite3.c -o sqlite/sqlite3.o
emar rcs "$prefix/lib/libsqlite3.a" sqlite/sqlite3.o
cp sqlite/sqlite3.h sqlite/sqlite3ext.h "$prefix/include/"

# SDL2_image, SDL2_mixer and SDL2_ttf install no pkg-config files this way: the game's CMake asks
# pkg-config for all four.
for lib in SDL2_image SDL2_mixer SDL2_ttf; do
  extra=""
  [ "$lib" = SDL2_ttf ] && extra=" -lfreetype"
  cat >"$prefix/lib/pkgconfig/$lib.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $lib
Description: $lib built from Debian's source for the browser
Version: 2
Requires: sdl2
Libs: -L\${libdir} -l${lib}${extra}
Cflags: -I\${includedir}/SDL2
EOF
done

# The header-only libraries come from the machine's Debian packages, copied beside the rest so that
# nothing of the machine's own /usr/include reaches the browser build.
cp -r /usr/include/nlohmann /usr/include/glm /usr/include/tweeny "$prefix/include/"
mkdir -p "$prefix/share/cmake"
cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/glm "$prefix/share/cmake/"
echo "web deps: done in $prefix"
