#!/bin/sh
# Builds the browser version into BUILD (default build-web): the wasm
# libraries first (cached, see web/build-libs.sh), then the game, its page and
# the headless runner for node.
#   web/build.sh [BUILD]      THREADS=OFF builds the variant without threads
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build-web}
THREADS=${THREADS:-ON}
# Debian's emscripten finds its node modules (acorn) there whichever node runs it.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ "$THREADS" = ON ]; then variant=mt; else variant=st; fi
LIBS=$(web/build-libs.sh $variant)
emcmake cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPITAPITA_WEB_LIBS="$LIBS" \
  -DPITAPITA_WEB_THREADS="$THREADS" >/dev/null
cmake --build "$BUILD" -j "${JOBS:-2}"
echo "built $BUILD/ (serve it with: make web-serve)"
