#!/bin/sh
# Makes the game's four font data files in data/Resource/Fonts/ (or $FONTS_OUT) from Motoya L
# Maruberi (Debian's fonts-motoya-l-maruberi), a soft rounded face. Each file
# holds the common set (ASCII, kana, Japanese punctuation, full-width forms)
# and every text the game draws with it (fonts/NAME.txt); the body font also
# holds the JIS level-1 kanji, for the credit lines and whatever comes later.
# Sizes follow the layouts: the body text has lines 60 pixels apart on the
# credits page, the play labels sit in the 88 pixels above the target
# preview, headings and menu entries are 120 and the title logo 240 high.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tool=${PITAPITA_ASSETS:-$root/build/pitapita-assets}
face=${FACE:-/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf}
out=${FONTS_OUT:-$root/data/Resource/Fonts}
[ -x "$tool" ] || { echo "make-fonts: build $tool first (make build)" >&2; exit 1; }
[ -f "$face" ] || { echo "make-fonts: $face is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
mkdir -p "$out"
chars=$(mktemp -d)
trap 'rm -rf "$chars"' EXIT

make_font() {
  name=$1 size=$2
  shift 2
  cat "$here/fonts/common.txt" "$here/fonts/$name.txt" "$@" >"$chars/$name.txt"
  "$tool" font-make "$face" "$out/$name.dft" --size "$size" --format 4 --code-page 932 --chars "$chars/$name.txt"
}

make_font funwari-round 56 "$here/fonts/kanji-level1.txt"
make_font funwari-round_s120 120
make_font funwari-round_s240 240
make_font funwari-round_title 72
