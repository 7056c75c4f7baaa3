#!/bin/sh
# Makes the fuzz corpora's seeds with our own writers: small codec and
# Huffman blocks (behind the byte that picks the output capacity) and small
# archives in every flag combination, keyed as the archive target expects;
# and the message catalogues.
set -e
tool="${1:-build/pitapita-assets}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p fuzz/corpus/codec_block fuzz/corpus/huffman_block fuzz/corpus/resource_archive

printf 'the piece falls into place and the piece sparkles, the piece falls again\n' > "$work/text"
head -c 300 /bin/ls > "$work/binary"
head -c 200 /dev/zero > "$work/zeros"
printf 'abcabcabcabcabca\377\377\377ab' > "$work/escapes"
for input in text binary zeros escapes; do
  for kind in codec huffman; do
    "$tool" encode "$kind" "$work/$input" "$work/$input.$kind"
    { printf '\001'; cat "$work/$input.$kind"; } > "fuzz/corpus/${kind}_block/seed_$input"
  done
done

mkdir -p "$work/tree/Images/Scene" "$work/tree/Sounds"
cp "$work/text" "$work/tree/Images/Scene/Title.png"
cp "$work/binary" "$work/tree/Images/cursor.png"
cp "$work/zeros" "$work/tree/Sounds/Cursor_Move.mp3"
# Two letters at random: LZ finds little, Huffman codes a bit per byte.
awk 'BEGIN { srand(7); for (i = 0; i < 3000; ++i) printf (rand() < 0.5 ? "a" : "b") }' > "$work/tree/Sounds/coin.mp3"
keys="--key fuzz_key_01.png --default-key pitapita"
"$tool" pack "$work/tree" fuzz/corpus/resource_archive/seed_default.resource $keys > /dev/null
"$tool" pack "$work/tree" fuzz/corpus/resource_archive/seed_plain.resource $keys --no-scramble --plain-tables > /dev/null
"$tool" pack "$work/tree" fuzz/corpus/resource_archive/seed_plain_tables.resource $keys --plain-tables > /dev/null
"$tool" pack "$work/tree" fuzz/corpus/resource_archive/seed_unscrambled.resource $keys --no-scramble > /dev/null
"$tool" pack "$work/tree" fuzz/corpus/resource_archive/seed_limited.resource $keys --no-scramble --plain-tables --no-lz --huffman-kb 1 > /dev/null
"$tool" pack "$work/tree" fuzz/corpus/resource_archive/seed_stored.resource $keys --no-lz --no-huffman --no-scramble --plain-tables > /dev/null
"$tool" pack "$work/tree" fuzz/corpus/resource_archive/seed_sjis.resource $keys --code-page 932 > /dev/null

# Message catalogues as msgfmt makes them.
mkdir -p fuzz/corpus/mo_catalogue
msgfmt -o fuzz/corpus/mo_catalogue/seed_en.mo po/en.po
msgfmt -o fuzz/corpus/mo_catalogue/seed_ja.mo po/ja.po
