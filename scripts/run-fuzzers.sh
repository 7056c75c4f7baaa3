#!/bin/bash
# Fuzzes each target for the given number of seconds, starting from its
# committed corpus; FUZZ_JOBS targets at a time (default 1), and only the
# targets named after the seconds when some are. New inputs go to
# BUILD/corpus/NAME (the committed corpus keeps only small seeds and kept crash
# files); a crash or leak is written to BUILD/artifacts/NAME/ and fails the run
# with its report.
set -e
dir="$1"; seconds="${2:-300}"
shift 2 || shift $#
jobs="${FUZZ_JOBS:-1}"
names=""
if [ $# -gt 0 ]; then
  names="$*"
else
  for target in "$dir"/fuzz_*; do
    [ -x "$target" ] && names="$names $(basename "$target" | sed 's/^fuzz_//')"
  done
fi

fuzz_one() {
  name=$1
  mkdir -p "fuzz/corpus/$name" "$dir/corpus/$name" "$dir/artifacts/$name"
  echo "fuzzing $name for ${seconds}s"
  if ! /usr/bin/time -f "%e %U %S" -o "$dir/fuzz_$name.time" "$dir/fuzz_$name" -max_total_time="$seconds" \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name/" \
      "$dir/corpus/$name" "fuzz/corpus/$name" >"$dir/fuzz_$name.run.log" 2>&1; then
    tail -60 "$dir/fuzz_$name.run.log"
    echo "$name: FOUND A FAILURE; the input is in $dir/artifacts/$name/ (keep it in fuzz/corpus/$name/)"
    return 1
  fi
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)|cov: " "$dir/fuzz_$name.run.log" | tail -3
  awk -v n="$name" '{ printf "%s: %ds of wall time, %ds of CPU time, no failure\n", n, $1, $2 + $3 }' "$dir/fuzz_$name.time"
}

failed=0
running=0
for name in $names; do
  fuzz_one "$name" > "$dir/fuzz_$name.summary" 2>&1 &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
for name in $names; do
  cat "$dir/fuzz_$name.summary"
  grep -q "no failure$" "$dir/fuzz_$name.summary" || failed=1
done
exit $failed
