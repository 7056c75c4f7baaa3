#!/bin/sh
# Builds the C libraries the game needs (zlib, libpng, SDL2, mpg123, FreeType,
# soxr) for WebAssembly from Debian's own source packages, with Debian's
# emscripten. Nothing comes from anywhere but the Debian archive: emscripten's
# ports would download from the net.
#
#   web/build-libs.sh mt|st       prints the prefix the libraries are in
#
# mt is built with -pthread (the game's helper threads), st without. The result
# is kept under $PITAPITA_WEB_CACHE (default ~/.cache/pitapita-web), one folder
# per variant, emscripten version and source versions, so a second run costs
# nothing and a changed package gets its own folder.
set -eu
variant=${1:-mt}
case $variant in mt) THREADS=-pthread ;; st) THREADS= ;; *) echo "usage: $0 mt|st" >&2; exit 2 ;; esac
CACHE=${PITAPITA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pitapita-web}
JOBS=${JOBS:-2}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
SELF=$(cd "$(dirname "$0")" && pwd)

# A private apt state with bookworm main's sources only: the machine's own
# lists and sources stay as they are.
APT_DIR=$CACHE/apt
mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/archives/partial"
MIRROR=$(sed -n 's/^URIs: *\(http[^ ]*debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
MIRROR=${MIRROR:-http://deb.debian.org/debian}
echo "deb-src $MIRROR bookworm main" > "$APT_DIR/sources.list"
APT="-o Dir::Etc::SourceList=$APT_DIR/sources.list -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists=$APT_DIR/lists -o Dir::Cache::Archives=$APT_DIR/archives
  -o Debug::NoLocking=1 -o APT::Sandbox::User=root"
# shellcheck disable=SC2086
[ -n "$(ls "$APT_DIR/lists" | grep -i sources || true)" ] || apt-get $APT update -qq >&2

# Source package -> the version bookworm main has (the cache key).
srcver() {
  # shellcheck disable=SC2086
  apt-cache $APT showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n1
}
PKGS="zlib libpng1.6 libsdl2 mpg123 freetype libsoxr"
KEY="em$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')"
for p in $PKGS; do KEY="$KEY-$p$(srcver "$p" | tr -c 'A-Za-z0-9.+\n' _)"; done
KEY=$(printf '%s' "$KEY-$(cat "$0" | md5sum | cut -c1-8)" | md5sum | cut -c1-12)
PREFIX=$CACHE/$variant-$KEY
if [ -f "$PREFIX/.done" ]; then echo "$PREFIX"; exit 0; fi

WORK=$CACHE/work-$variant
rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK" "$PREFIX/lib" "$PREFIX/include"
# Progress goes to stderr (fd 3), the prefix alone to stdout (fd 4): callers take it with $(...).
exec 4>&1 3>&2 1>"$CACHE/build-$variant.log" 2>&1
echo "building the $variant libraries into $PREFIX (log: $CACHE/build-$variant.log)" >&3
cd "$WORK"
# Each source file is fetched with apt's own helper and checked against the
# SHA-256 in the signed index (apt-get source would also insist on upstream
# signature files, which the mirror does not always serve).
for p in $PKGS; do
  v=$(srcver "$p")
  # shellcheck disable=SC2086
  apt-cache $APT showsrc "$p" | awk -v v="$v" '
    /^$/ { keep = 0 } /^Version: / { keep = ($2 == v) } keep && /^Directory: / { dir = $2 }
    keep && /^Checksums-Sha256:/ { sums = 1; next } /^[^ ]/ { sums = 0 }
    keep && sums { print $1, $3 } END { print "dir", dir }' > files
  dir=$(sed -n 's/^dir //p' files)
  grep -v '^dir ' files | grep -v '\.asc$' | while read -r sum name; do
    /usr/lib/apt/apt-helper download-file "$MIRROR/$dir/$name" "$name" "SHA256:$sum" >/dev/null
  done
  # Upstream's tree as Debian ships it (Debian's packaging patches are not needed here).
  mkdir "$p" && tar -xf "$(ls "${p}"_*.orig.tar.* | grep -v '\.asc$' | head -n1)" -C "$p" --strip-components=1
done

CFLAGS="-O2 $THREADS"
export CFLAGS CXXFLAGS="$CFLAGS" LDFLAGS="$THREADS"
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig EM_PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig

step() { echo "$(date +%T) $*" >&3; }

step zlib
(cd zlib && emconfigure ./configure --static --prefix="$PREFIX" && emmake make -j"$JOBS" libz.a && emmake make install-libs install-headers 2>/dev/null || { cp libz.a "$PREFIX/lib/" && cp zlib.h zconf.h "$PREFIX/include/"; })

step libpng
(cd libpng1.6 && emconfigure ./configure --prefix="$PREFIX" --host=i686-pc-linux-gnu --disable-shared --enable-static \
   CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib $THREADS" && emmake make -j"$JOBS" libpng16.la && emmake make install-libLTLIBRARIES install-nodist_pkgincludeHEADERS install-pkgincludeHEADERS install-data-local 2>/dev/null || true)
[ -f "$PREFIX/lib/libpng16.a" ] || { cp libpng1.6/.libs/libpng16.a "$PREFIX/lib/"; }
[ -f "$PREFIX/include/png.h" ] || cp libpng1.6/png.h libpng1.6/pngconf.h libpng1.6/pnglibconf.h "$PREFIX/include/"

step mpg123
(cd mpg123 && emconfigure ./configure --prefix="$PREFIX" --host=i686-pc-linux-gnu --with-cpu=generic_fpu \
   --disable-shared --enable-static --disable-components --enable-libmpg123 --disable-modules \
   --with-default-audio=dummy --with-audio=dummy && emmake make -j"$JOBS" && emmake make install)

step freetype
# With the zlib above: its own copy would clash with it at link time.
(cd freetype && emconfigure ./configure --prefix="$PREFIX" --host=i686-pc-linux-gnu --disable-shared --enable-static \
   --with-zlib=yes ZLIB_CFLAGS="-I$PREFIX/include" ZLIB_LIBS="-L$PREFIX/lib -lz" --without-bzip2 --without-png --without-harfbuzz --without-brotli && emmake make -j"$JOBS" && emmake make install)

step soxr
mkdir -p libsoxr/build-web
(cd libsoxr/build-web && emcmake cmake .. -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
   -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF \
   -DWITH_CR32S=OFF -DWITH_CR64S=OFF -DWITH_VR32=OFF -DCMAKE_C_FLAGS="$CFLAGS" && emmake make -j"$JOBS" && emmake make install)

# SDL2: its own CMake run spends minutes probing the compiler; the emscripten
# configuration header in its source decides everything, so compile directly.
step SDL2
S=libsdl2/src
SDL_DIRS=". atomic audio cpuinfo dynapi events file haptic joystick locale misc power render sensor stdlib thread timer video
  render/software render/opengles2 audio/emscripten audio/disk audio/dummy video/emscripten video/dummy video/yuv2rgb
  joystick/emscripten joystick/virtual filesystem/emscripten timer/unix haptic/dummy loadso/dlopen power/emscripten
  locale/emscripten misc/emscripten sensor/dummy"
if [ -n "$THREADS" ]; then SDL_DIRS="$SDL_DIRS thread/pthread"; else SDL_DIRS="$SDL_DIRS thread/generic"; fi
mkdir -p sdl-obj
for d in $SDL_DIRS; do ls "$S/$d"/*.c; done > sdl-sources
i=0; : > sdl-objects
while read -r src; do i=$((i + 1)); echo "$src sdl-obj/$i.o" >> sdl-objects; done < sdl-sources
# shellcheck disable=SC2016
xargs -P "$JOBS" -L 1 sh -c 'emcc -c $0 -o $1 -Ilibsdl2/include -O2 '"$THREADS"' -w' < sdl-objects
emar rcs "$PREFIX/lib/libSDL2.a" sdl-obj/*.o
mkdir -p "$PREFIX/include/SDL2"
cp libsdl2/include/*.h "$PREFIX/include/SDL2/"

rm -rf "$WORK"
touch "$PREFIX/.done"
step done
echo "$PREFIX" >&4
