#!/bin/sh
# Writes the play scene's reference captures (tests/golden/play/*.png): with
# the headless runner, one run per line of tests/golden/play/runs.txt, and
# the one screen the golden test draws itself. Look at every image that
# changed before committing it.
set -e
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
runner="$(cd "$build" && pwd)/pitapita-replay"
golden="$root/tests/golden/play"
[ -x "$runner" ] || { echo "no runner at $runner: build it first" >&2; exit 1; }
cd "$root/data"
grep -v '^#' "$golden/runs.txt" | while read -r input scene frames captures; do
  [ -n "$input" ] || continue
  args=""
  for c in $captures; do args="$args --capture ${c%%:*}:$golden/${c#*:}"; done
  "$runner" --scene "$scene" --input "$golden/$input" --frames "$frames" $args >/dev/null
  echo "$input: $captures"
done
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen PITAPITA_WRITE_GOLDENS=1 "$(cd "$root" && cd "$build" && pwd)/pitapita-tests" \
  --gtest_filter='PlayGolden.LateInAStage*' >/dev/null 2>&1
echo "late_clock.png"
