#!/bin/sh
# Runs every benchmark program that the build made.
set -e
dir="$1"
for b in "$dir"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
