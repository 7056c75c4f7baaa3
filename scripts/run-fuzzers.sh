#!/bin/sh
# Fuzzes each target for the given number of seconds, starting from its
# committed corpus. New inputs go to BUILD/corpus/NAME (the committed corpus
# keeps only small seeds and kept crash files); a crash or leak is written to
# BUILD/artifacts/NAME/ and stops the run with its report.
set -e
dir="$1"; seconds="${2:-300}"
for target in "$dir"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target" | sed 's/^fuzz_//')
  mkdir -p "fuzz/corpus/$name" "$dir/corpus/$name" "$dir/artifacts/$name"
  echo "fuzzing $name for ${seconds}s"
  start=$(date +%s)
  cpu_before=$(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat)
  if ! "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/$name/" "$dir/corpus/$name" "fuzz/corpus/$name" >"$dir/fuzz_$name.run.log" 2>&1; then
    tail -60 "$dir/fuzz_$name.run.log"
    echo "$name: FOUND A FAILURE; the input is in $dir/artifacts/$name/ (keep it in fuzz/corpus/$name/)"
    exit 1
  fi
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)|cov: " "$dir/fuzz_$name.run.log" | tail -3
  cpu_after=$(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat)
  ticks=$(getconf CLK_TCK)
  echo "$name: $(( $(date +%s) - start ))s of wall time, $(( (cpu_after - cpu_before) / ticks ))s of CPU time, no failure"
done
