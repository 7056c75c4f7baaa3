#!/bin/sh
# Installs the Debian packages the game, its tests and its tools need (with
# --web also those of the browser version; or the packages named as
# arguments), but only those that are missing, so a machine that has them all
# pays nothing.
set -e
PACKAGES="build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libmpg123-dev libsoxr-dev libfreetype-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev liblz4-dev
  clang libclang-rt-14-dev
  fonts-ipafont-gothic fonts-dejavu-core fonts-motoya-l-maruberi
  lame strace xvfb xauth libx11-dev libpixman-1-dev xdotool
  desktop-file-utils appstream appstream-util
  python3 python3-pil python3-numpy python3-scipy
  debhelper dpkg-dev lintian
  gettext"
# Only the browser version needs them, and they are large: not for `make run`.
WEB_PACKAGES="emscripten chromium python3-fonttools python3-pil zip optipng"
if [ "$1" = "--web" ]; then
  PACKAGES="$PACKAGES $WEB_PACKAGES"
  shift
fi
[ $# -gt 0 ] && PACKAGES="$*"
[ -n "$EXTRA_PACKAGES" ] && PACKAGES="$PACKAGES $EXTRA_PACKAGES"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
