#!/usr/bin/env bash
# The Windows build's timer and frame rate under Wine, measured the way bench_timing.sh measures
# the Linux game's, for the two side by side: tarnavel.exe at 1024 x 768 on a private Xvfb,
# skiing for SECONDS (default 10), its own statistics written at shutdown (TARNAVEL_TIMER_STATS).
# Usage: scripts/bench_timing_windows.sh [WINDOWS-BUILD-FOLDER] [SECONDS]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/game_under_xvfb.sh"

build=${1:-build-windows}
seconds=${2:-10}
prefix="$(cd "$build" && pwd)/wine-prefix-bench"
[ -f "$build/tarnavel.exe" ] || fail "no tarnavel.exe in $build (make windows)"

# The game under Wine, in a prefix of its own that ends with the run.
end_prefix() { WINEPREFIX=$prefix wineserver -k 2>/dev/null; cleanup; }
trap end_prefix EXIT

xvfb_start
game_folder "$build"
# tarnavel.exe reads the player's settings in the prefix (%LOCALAPPDATA%\Tarnavel).
game_settings_windows "$build" "$prefix"
# Wine reads a Unix path as one on the current drive: the statistics go through drive Z:, the
# root of the Unix file system.
export TARNAVEL_TIMER_STATS="Z:${folder//\//\\}\\timer.txt"
started=$(date +%s.%N)
game_start_windows "$build" "$prefix"
game_wait_drawn
drawn=$(date +%s.%N)
hold Up
sleep "$seconds"
game_finish
[ -s "$folder/timer.txt" ] || fail "the game wrote no timer statistics"

value() { tr -d '\r' < "$folder/timer.txt" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "== Windows build under Wine: timer under a flat-out render loop, 1024x768 on Xvfb, $(value timer_seconds) s"
echo "ticks per second   $(value ticks_per_second)"
echo "tick lateness      median $(value late_p50_us) us, p99 $(value late_p99_us) us, worst $(value late_max_us) us"
echo "skipped ticks      $(value skipped_ticks)"
echo "wakes              $(value wakes)"
echo "frames per second  $(value frames_per_second)  ($(value frames) frames)"
echo "start to first picture  $(awk -v a="$started" -v b="$drawn" 'BEGIN { printf "%.1f", b - a }') s (Wine's start included)"
if grep -q "no sound" "$folder/game.err"; then
  echo "sound              off: $(grep -m1 "no sound" "$folder/game.err" | tr -d '\r')"
else
  echo "sound              on (waveOut through Wine)"
fi
