#!/bin/sh
# Installs what `make data` needs to redraw and re-render the game's data; the game and
# its tests never regenerate data, so none of this is in scripts/install-deps.sh.
set -e
missing=""
for p in python3 python3-pil python3-numpy python3-scipy lame fonts-motoya-l-maruberi fonts-dejavu-core; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
