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
# Other keys (one short, one UTF-8) and both ways of folding double-byte
# names (ト's trail byte is a lower-case letter), in both code pages.
mkdir -p "$work/kana/アセット"
cp "$work/text" "$work/kana/アセット/アセット 6.png"
cp "$work/binary" "$work/kana/アセット/bomb.png"
cp "$work/escapes" "$work/kana/ぴた.txt"
"$tool" pack "$work/kana" fuzz/corpus/resource_archive/seed_short_key_sjis.resource --key ab --default-key pitapita --code-page 932 > /dev/null
"$tool" pack "$work/kana" fuzz/corpus/resource_archive/seed_utf8_key.resource --key "ぴた_key" --default-key pitapita > /dev/null
"$tool" pack "$work/kana" fuzz/corpus/resource_archive/seed_sjis_lead_bytes_only.resource $keys --code-page 932 --lead-bytes-only-folding > /dev/null
"$tool" pack "$work/kana" fuzz/corpus/resource_archive/seed_sjis_plain_lead_bytes_only.resource $keys --code-page 932 --lead-bytes-only-folding --no-scramble --plain-tables > /dev/null

# MP3 variants by lame, each a falling 0.15 s tone: the frame kinds, sample
# rates, channel modes and tags a sound file may come with.
mkdir -p fuzz/corpus/mp3_decoder
tone() {  # RATE CHANNELS FILE
  /usr/bin/python3 - "$@" <<'PY'
import math, struct, sys
rate, channels, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
n = int(rate * 0.15)
with open(path, "wb") as f:
    for i in range(n):
        s = int(9000 * math.sin(2 * math.pi * 523 * i / rate) * (1 - i / n))
        f.write(struct.pack("<h", s) if channels == 1 else struct.pack("<hh", s, -s // 2))
PY
}
mp3() {  # NAME RATE CHANNELS LAME-OPTIONS...
  name=$1 rate=$2 channels=$3; shift 3
  tone "$rate" "$channels" "$work/$name.raw"
  khz=$(awk -v r="$rate" 'BEGIN { printf "%g", r / 1000 }')
  lame --quiet -r -s "$khz" --bitwidth 16 --resample "$khz" "$@" "$work/$name.raw" "fuzz/corpus/mp3_decoder/lame_$name.mp3"
}
mp3 mono_22k_cbr32 22050 1 -m m -b 32
mp3 stereo_44k_cbr128 44100 2 -m s -b 128
mp3 joint_48k_vbr 48000 2 -m j -V 4
mp3 joint_44k_id3v2_v1 44100 2 -m j -b 64 --add-id3v2 --tt Coin --ta PitaPita --tl Box --ty 2027
mp3 mono_32k_abr_id3v1 32000 1 -m m --abr 56 --id3v1-only --tt One
mp3 mono_44k_free_format 44100 1 -m m -b 320 --freeformat
mp3 mono_8k_mpeg25 8000 1 -m m -b 8
mp3 mono_16k_mpeg2_vbr 16000 1 -m m -V 7
mp3 stereo_32k_no_tag_no_reservoir 32000 2 -m s -b 96 -t --nores
mp3 joint_44k_crc 44100 2 -m j -b 128 -p
mp3 mono_11k_mpeg25_vbr 11025 1 -m m -V 9

# Message catalogues as msgfmt makes them.
mkdir -p fuzz/corpus/mo_catalogue
msgfmt -o fuzz/corpus/mo_catalogue/seed_en.mo po/en.po
msgfmt -o fuzz/corpus/mo_catalogue/seed_ja.mo po/ja.po
