#!/bin/sh
# Installs what `make data` needs to redraw and re-render the game's data; the game and
# its tests never regenerate data, so none of this is among the build's own packages.
exec "$(dirname "$0")/../../scripts/install-deps.sh" \
  python3 python3-pil python3-numpy python3-scipy lame libebur128-1 python3-colorspacious \
  fonts-motoya-l-maruberi fonts-dejavu-core
