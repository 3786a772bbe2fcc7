#!/usr/bin/env bash
# The frame paces side by side: the real game at 1024 x 768 on a private Xvfb, skiing for SECONDS
# (default 10) flat out, then with --max-fps 60, then with --max-fps 30. For each: frames a
# second (over the run, as the report counts them, and over the frames' own span, without the
# start and the end), the whole process's CPU time per second, and the time between swaps
# (median, 99th percentile, worst) from the render loop's own timestamps; the game writes them at
# shutdown when TARNAVEL_TIMER_STATS names a file. Aims, not asserted: a cap within 1 % of its
# rate, the p99 within 2 ms of its period, far less CPU than flat out.
# Usage: scripts/bench_pacing.sh linux|windows [BUILD-FOLDER] [SECONDS] [WINDOW]
#   linux    BUILD/tarnavel (default build/)
#   windows  BUILD/tarnavel.exe under Wine (default build-windows/), in a prefix of its own
#   WINDOW   a size such as 480x360: the game in a desktop window of that size instead, where
#            software drawing is quick enough that the limiter's own precision shows
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/game_under_xvfb.sh"

system=${1:-linux}
case $system in
  linux) build=${2:-build} ;;
  windows) build=${2:-build-windows} ;;
  *) echo "usage: $0 linux|windows [BUILD-FOLDER] [SECONDS] [WINDOW]" >&2; exit 2 ;;
esac
seconds=${3:-10}
window=${4:-}
where="full screen 1024x768"
[ -n "$window" ] && where="a $window window"
prefix=""
if [ "$system" = windows ]; then
  prefix="$(cd "$build" && pwd)/wine-prefix-bench"
  end_prefix() { WINEPREFIX=$prefix wineserver -k 2>/dev/null; cleanup; }
  trap end_prefix EXIT
fi

xvfb_start
# One run, named NAME, with the game's options that follow; its statistics kept as NAME.txt.
run() {
  local name=$1
  shift
  game_args=("$@")
  [ -n "$window" ] && game_args+=(--window "$window")
  game_folder "$build"
  local stats="$folder/timer.txt"
  if [ "$system" = windows ]; then
    # tarnavel.exe reads the player's settings in the prefix; the statistics go through drive
    # Z:, Wine's name for the root of the Unix file system.
    game_settings_windows "$build" "$prefix"
    export TARNAVEL_TIMER_STATS="Z:${stats//\//\\}"
    game_start_windows "$build" "$prefix"
  else
    export TARNAVEL_TIMER_STATS="$stats"
    game_start "$build"
  fi
  game_wait_drawn
  hold Up
  sleep "$seconds"
  game_finish
  [ -s "$stats" ] || fail "the game wrote no statistics (${game_args[*]:-flat out})"
  cp "$stats" "$results/$name.txt"
  rm -rf "$folder"
  folder=""
}
results=$(mktemp -d /tmp/tarnavel_pacing_XXXXXX)

run flat --flat-out
run cap60 --max-fps 60
run cap30 --max-fps 30

value() { tr -d '\r' < "$results/$1.txt" | awk -v k="$2" '$1 == k { print $2 }'; }
echo "== frame pacing, $system build, $where on Xvfb, $seconds s skiing each"
printf '%-14s %10s %10s %10s %10s %10s %10s\n' pace "frames/s" "drawing" "CPU s/s" "p50 ms" \
  "p99 ms" "max ms"
for pace in flat cap60 cap30; do
  case $pace in
    flat) name="flat out" ;;
    cap60) name="--max-fps 60" ;;
    cap30) name="--max-fps 30" ;;
  esac
  printf '%-14s %10s %10s %10s %10s %10s %10s\n' "$name" "$(value $pace frames_per_second)" \
    "$(value $pace frames_per_second_drawing)" "$(value $pace cpu_per_second)" \
    "$(value $pace frame_p50_ms)" "$(value $pace frame_p99_ms)" "$(value $pace frame_max_ms)"
done
rm -rf "$results"
