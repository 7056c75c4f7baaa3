#!/bin/bash
# Measures the game and writes one report table to docs/performance.md:
# per-scene frame times of a whole game, start-up to the first frame, peak
# memory, CPU per frame at the title and in play, the block decoders against
# memcpy and the board step at 30,000 pieces.
# Usage: performance-report.sh BUILD_DIR [OUT.md]
# The real-window figures need Xvfb (each run on a display of its own, picked by Xvfb);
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
  (cd "$work" && /usr/bin/time -f "%M" -o "$work/$name.rss" ${pin:-} "$build/pitapita-replay" "$@" >"$work/$name.txt" 2>&1) || {
    echo "performance-report: the runner failed ($*):" >&2
    cat "$work/$name.txt" >&2
    exit 1
  }
}

echo "== whole game, headless, preloading given a player's wall time"
runner headless --input "$script" --bench --preload --real-time

window=no
display=""
if command -v Xvfb >/dev/null; then
  # The server picks a free display and tells it on descriptor 3.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 3>"$work/dpy-whole" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/dpy-whole" ] && break; sleep 0.1; done
  display=$(cat "$work/dpy-whole" 2>/dev/null || true)
  if [ -n "$display" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    window=yes
    export DISPLAY=":$display" SDL_AUDIODRIVER=dummy
    echo "== whole game in a real window (Xvfb :$display, SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-default})"
    runner window --input "$script" --bench --preload --window
    echo "== the game's own start-up, full screen"
    mkdir -p "$work/xdg"
    for run in $(seq "${RUNS:-5}"); do
      (cd "$src/data" && XDG_DATA_HOME="$work/xdg" timeout 3 "$build/pitapita" >"$work/start-$run.txt" 2>&1) || true
    done
  fi
fi

# Each screen size on its own Xvfb (pinned to core $PERF_XVFB_CORE), the programs on
# cores $PERF_CORES: the floor (a still picture presented every frame), the title
# left alone and stage 1 left alone, full screen, and then in the game's 1280x720
# window on a 1920x1080 screen; each $RUNS times, the medians reported.
RUNS="${RUNS:-5}"
cores="${PERF_CORES:-0,1}"
xvfb_core="${PERF_XVFB_CORE:-2}"
sizes=""
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }
# measure_size NAME WIDTHxHEIGHT [--window]: $work/size-NAME.txt gets one line of medians.
measure_size() {
  local name="$1" size="$2" how="$3" dpyfile="$work/dpy-$1" pid shown=""
  taskset -c "$xvfb_core" Xvfb -displayfd 3 -screen 0 "${size}x24" 3>"$dpyfile" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 50); do [ -s "$dpyfile" ] && break; sleep 0.1; done
  if ! [ -s "$dpyfile" ]; then kill "$pid" 2>/dev/null; echo "performance-report: no Xvfb for $size" >&2; return; fi
  local screen_args="--full-screen" floor_args=""
  pin="taskset -c $cores"
  [ "$how" = window ] && screen_args="" && floor_args="--window"
  for run in $(seq "$RUNS"); do
    DISPLAY=":$(cat "$dpyfile")" SDL_AUDIODRIVER=dummy taskset -c "$cores" "$build/bench_floor_present" $floor_args 5 \
      >"$work/floor-$name-$run.txt" 2>&1
    DISPLAY=":$(cat "$dpyfile")" runner "title-$name-$run" --scene title --frames 420 --bench --window $screen_args
    DISPLAY=":$(cat "$dpyfile")" runner "play-$name-$run" --scene play:0 --frames 900 --bench --window $screen_args
  done
  pin=""
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local f
  f() { for run in $(seq "$RUNS"); do sed -nE "$2" "$work/$1-$name-$run.txt" | head -1; done | median; }
  echo "$(f floor 's/.*: ([0-9.]+) frames a second.*/\1/p') $(f floor 's/.*CPU per frame ([0-9.]+) ms.*/\1/p')" \
    "$(f title 's/^frames a second .*: ([0-9.]+)$/\1/p') $(f title 's/^CPU per frame .*: ([0-9.]+) ms$/\1/p')" \
    "$(f play 's/^frames a second .*: ([0-9.]+)$/\1/p') $(f play 's/^CPU per frame .*: ([0-9.]+) ms$/\1/p')" \
    "$(f play 's/.* play>result \([0-9.]+ ms, at ([0-9.]+) s\).*/\1/p')" >"$work/size-$name.txt"
  sizes="$sizes $name"
}
if [ "$window" = yes ] && command -v taskset >/dev/null; then
  for size in 1366x768 1920x1080 2560x1440 3840x2160; do
    echo "== $size full screen, $RUNS runs"
    measure_size "$size" "$size" full
  done
  echo "== 1280x720 window on 1920x1080, $RUNS runs"
  measure_size window 1920x1080 window
fi

echo "== reading the game's data loose and from an archive"
"$build/bench_archive_read" >"$work/archive.txt" 2>&1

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
    echo "Frame times: Update+Draw+Present of every frame of tests/scripts/whole_game.replay, played in a real 1280x720"
    presenting=$(sed -nE 's/^\[kit\] (presenting [^:]*).*/\1/p' "$work/window.txt" | head -1)
    echo "window under Xvfb at 60 fps (scaled from the back screen; the table per screen size below is full screen) with the pictures preloaded as the game does (${presenting:-SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-default}})."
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
    starts=$(for f in "$work"/start-*.txt; do sed -nE 's/.*first frame shown ([0-9]+) ms after.*/\1/p' "$f"; done | sort -n | tr '\n' ' ')
    echo "| the game (build/pitapita, full screen 1920x1080): first frame shown, its own log, each start | ${starts:-not seen} ms |"
    echo "| real window: peak resident memory over the whole game | $(mb "$work/window.rss") |"
  else
    echo "| real window | not measured: no Xvfb |"
  fi
  echo "| reading the game's data: archive against loose files | $(field "$work/archive.txt" '^  archive \/ loose: ([0-9.]+x).*') ($(field "$work/archive.txt" '^([0-9]+ files, [0-9.]+ MB);.*')) |"
  decode_row "codec block"
  decode_row "Huffman block"
  echo "| board step, 30,000 pieces | $board |"
  if [ -n "$sizes" ]; then
    echo
    echo "Per screen size, medians of $RUNS runs (the programs on cores $cores, Xvfb on core $xvfb_core):"
    echo "the floor presents one still 1920x1080 picture every frame through the kit's presenting path"
    echo '(`bench_floor_present`); the title is left alone from frame 120 on (past its fade-in), stage 1'
    echo "is left alone until its time is up (841 updates, 14.0 s at 60 fps), timed from its first frame shown to the"
    echo "result's. CPU per frame counts all threads."
    echo
    echo "| screen | floor fps | floor CPU ms | title fps | title CPU ms | title / floor | title, share of a core | play fps | play CPU ms | stage 1 s |"
    echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
    for name in $sizes; do
      read -r ffps fcpu tfps tcpu pfps pcpu stage <"$work/size-$name.txt"
      label="$name full screen"
      [ "$name" = window ] && label="1280x720 window"
      awk -v l="$label" -v ffps="$ffps" -v fcpu="$fcpu" -v tfps="$tfps" -v tcpu="$tcpu" -v pfps="$pfps" -v pcpu="$pcpu" -v st="$stage" \
        'BEGIN { printf "| %s | %s | %s | %s | %s | %.2fx | %.1f%% | %s | %s | %s |\n", l, ffps, fcpu, tfps, tcpu, (fcpu > 0 ? tcpu / fcpu : 0), tcpu * tfps / 10, pfps, pcpu, st }'
    done
  fi
} >"$out"
echo "wrote $out"
