#!/bin/sh
# Fuzzes each target for the given number of seconds, growing its corpus.
set -e
dir="$1"; seconds="${2:-300}"
for target in "$dir"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target" | sed 's/^fuzz_//')
  mkdir -p "fuzz/corpus/$name" "$dir/artifacts/$name"
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -artifact_prefix="$dir/artifacts/$name/" "fuzz/corpus/$name" 2>&1 | tail -3
done
