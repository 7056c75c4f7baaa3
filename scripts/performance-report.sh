#!/bin/bash
# Measures the game and writes one report table to docs/performance.md:
# per-scene frame times of a whole game, start-up to the first frame, peak
# memory, CPU per frame at the title and in play, the block decoders against
# memcpy and the board step at 30,000 pieces.
# Usage: performance-report.sh BUILD_DIR [OUT.md]
# The real-window figures need Xvfb (display :$PERF_DISPLAY, default :97);
# without it those rows say so.
set -eu
build="$(cd "$1" && pwd)"
out="${2:-docs/performance.md}"
src="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ln -s "$src/data/Resource" "$work/Resource"
script="$src/tests/scripts/whole_game.replay"

# Runs the runner in the scratch folder with a fresh ranking file; output to $work/$1.txt,
# peak memory (kB) to $work/$1.rss.
runner() {
  local name="$1"
  shift
  cp "$src/data/rankingdata.txt" "$work/rankingdata.txt"
  (cd "$work" && /usr/bin/time -f "%M" -o "$work/$name.rss" "$build/pitapita-replay" "$@" >"$work/$name.txt" 2>&1) || {
    echo "performance-report: the runner failed ($*):" >&2
    cat "$work/$name.txt" >&2
    exit 1
  }
}

echo "== whole game, headless, preloading given a player's wall time"
runner headless --input "$script" --bench --preload --real-time

window=no
display="${PERF_DISPLAY:-97}"
if command -v Xvfb >/dev/null; then
  Xvfb ":$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  if kill -0 "$xvfb_pid" 2>/dev/null; then
    window=yes
    export DISPLAY=":$display" SDL_AUDIODRIVER=dummy
    echo "== whole game in a real window (Xvfb :$display, SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-default})"
    runner window --input "$script" --bench --preload --window
    echo "== title and play, 600 frames each, in a real window"
    runner title --scene title --frames 600 --bench --window
    runner play --scene play:0 --frames 600 --bench --window
  fi
fi

echo "== block decoders and the board step"
"$build/bench_codec_decode" >"$work/codec.txt" 2>&1
(cd "$work" && "$build/bench_board_update" >"$work/board.txt" 2>&1)

field() {  # field FILE REGEX: the first capture group of the first matching line
  sed -nE "s/$2/\1/p" "$1" | head -1
}
scene_rows() {  # scene_rows FILE
  sed -nE 's/^scene ([a-z ]+): ([0-9]+) frames, median ([0-9.]+) ms, p99 ([0-9.]+) ms, worst ([0-9.]+) ms, over 16.7 ms: ([0-9]+)$/| \1 | \2 | \3 | \4 | \5 | \6 |/p' "$1"
}
decode_row() {  # decode_row NAME: memcpy fractions on text, binary, compressed
  awk -v name="$1" '
    /^[a-z].*bytes$/ { kind++ }
    index($0, "  " name " ") == 1 && $0 !~ name ", plain" {
      n = split($0, f, /  +/); for (i = 1; i <= n; i++) if (f[i] ~ /%$/) last = f[i]; pct[kind] = last
    }
    END { printf "| %s, as a share of memcpy | text %s, binary %s, compressed %s |\n", name, pct[1], pct[2], pct[3] }
  ' "$work/codec.txt"
}

mb() { awk -v kb="$(cat "$1")" 'BEGIN { printf "%.0f MB", kb / 1024 }'; }
board=$(awk '$1 == 30000 { printf "median %s ms, worst %s ms (CPU per step)", $3, $4 }' "$work/board.txt")
if [ "$window" = yes ]; then table_source=window; else table_source=headless; fi

mkdir -p "$(dirname "$out")"
{
  echo "# Performance"
  echo
  echo "Measured by \`make bench\` (scripts/performance-report.sh) on $(date -u +%Y-%m-%d),"
  echo "$(nproc) cores of $(sed -nE 's/^model name\s*: //p' /proc/cpuinfo | head -1), $(free -g | awk '/^Mem:/ {print $2}') GB,"
  echo "$(. /etc/os-release && echo "$PRETTY_NAME"), load average $(cut -d' ' -f1-3 /proc/loadavg) when it ended."
  echo "The machine was shared: figures swing with the load beside it."
  echo
  if [ "$window" = yes ]; then
    echo "Frame times: Update+Draw+Present of every frame of tests/scripts/whole_game.replay, played in a real"
    presenting=$(sed -nE 's/^\[kit\] (presenting [^:]*).*/\1/p' "$work/window.txt" | head -1)
    echo "window under Xvfb at 60 fps with the pictures preloaded as the game does (${presenting:-SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-default}})."
  else
    echo "Frame times: Update+Draw+Present of every frame of tests/scripts/whole_game.replay in the headless"
    echo "runner, the preloading given a player's wall time (no Xvfb here, so no real-window rows)."
  fi
  echo "A hand-over frame counts for the scene that leaves."
  echo
  echo "| scene | frames | median ms | p99 ms | worst ms | frames over 16.7 ms |"
  echo "| --- | ---: | ---: | ---: | ---: | ---: |"
  scene_rows "$work/$table_source.txt"
  echo
  echo "Hand-over frames (the frame whose Update made the next scene), $table_source:"
  sed -nE 's/^hand-over frames: //p' "$work/$table_source.txt"
  if [ "$table_source" != headless ]; then
    echo
    echo "The same, headless:"
    sed -nE 's/^hand-over frames: //p' "$work/headless.txt"
  fi
  echo
  echo "| measure | figure |"
  echo "| --- | --- |"
  echo "| headless whole game: frames over 16.7 ms | $(scene_rows "$work/headless.txt" | awk -F'|' '{ s += $7 } END { print s }'), the worst $(field "$work/headless.txt" '^frame time .* worst ([0-9.]+ ms)$') |"
  echo "| headless whole game: peak resident memory | $(mb "$work/headless.rss") |"
  if [ "$window" = yes ]; then
    echo "| real window: start-up to the first frame shown | $(field "$work/window.txt" '^first frame shown ([0-9.]+) ms.*') ms |"
    echo "| real window: peak resident memory over the whole game | $(mb "$work/window.rss") |"
    echo "| real window: CPU per frame at the title (all threads) | $(field "$work/title.txt" '^CPU per frame .*: ([0-9.]+ ms)$') |"
    echo "| real window: CPU per frame in play, stage 1 (all threads) | $(field "$work/play.txt" '^CPU per frame .*: ([0-9.]+ ms)$') |"
  else
    echo "| real window | not measured: no Xvfb |"
  fi
  decode_row "codec block"
  decode_row "Huffman block"
  echo "| board step, 30,000 pieces | $board |"
} >"$out"
echo "wrote $out"
