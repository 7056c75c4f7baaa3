#!/bin/sh
# Remakes the font data files and the icons from their sources into a scratch
# folder and compares them byte for byte with the committed ones. The pictures
# and sounds take longer (make data remakes them; git status then shows any
# difference). Usage: check-data-sources.sh BUILD_DIR
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

FONTS_OUT=$scratch/Fonts PITAPITA_ASSETS=$build/pitapita-assets "$root/data/src/make-fonts.sh" >"$scratch/fonts.log"
/usr/bin/python3 "$root/data/src/make_icons.py" "$scratch/icons" >"$scratch/icons.log"

status=0
compare() {  # made committed
  (cd "$1" && find . -type f | sort) >"$scratch/made.list"
  (cd "$2" && find . -type f | sort) >"$scratch/committed.list"
  if ! cmp -s "$scratch/made.list" "$scratch/committed.list"; then
    echo "the sources make other files than are committed in $2:"
    diff "$scratch/committed.list" "$scratch/made.list" || true
    status=1
  fi
  while read -r f; do
    [ -f "$2/$f" ] || continue
    cmp -s "$1/$f" "$2/$f" || { echo "differs from what its source makes: $2/${f#./}"; status=1; }
  done <"$scratch/made.list"
}
compare "$scratch/Fonts" "$root/data/Resource/Fonts"
compare "$scratch/icons" "$root/data/linux/icons"
[ $status -eq 0 ] && echo "fonts and icons: the committed files are what their sources make"
exit $status
