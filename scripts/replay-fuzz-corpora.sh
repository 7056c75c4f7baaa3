#!/bin/sh
# Runs every fuzz target once over its corpus and its kept crash files.
set -e
dir="$1"
for target in "$dir"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target" | sed 's/^fuzz_//')
  corpus="fuzz/corpus/$name"
  [ -d "$corpus" ] || continue
  echo "replaying $corpus"
  "$target" -runs=0 "$corpus" >/dev/null 2>"$dir/fuzz_$name.log" || { cat "$dir/fuzz_$name.log"; exit 1; }
done
