#!/usr/bin/env bash
# The simulation timer while the render loop runs flat out: the real game at 1024 x 768 on a
# private Xvfb, skiing for SECONDS (default 10). Prints the timer's ticks per second (aim: 1000
# within 0.2 %), how late ticks started (median and 99th percentile; aim: p99 below 0.3 ms),
# and the frames per second beside them. The game writes the numbers itself at shutdown
# when TARNAVEL_TIMER_STATS names a file.
# Usage: scripts/bench_timing.sh [BUILD-FOLDER] [SECONDS]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/game_under_xvfb.sh"

build=${1:-build}
seconds=${2:-10}
xvfb_start
game_folder "$build"
export TARNAVEL_TIMER_STATS="$folder/timer.txt"
# With sound on: the audio thread runs beside the tick and the frame. SDL's disk driver when no
# driver is named (no sound server needed); SDL_AUDIODRIVER=pulseaudio etc. to measure another.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk}
export SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-$folder/sound.raw}
game_start "$build"
game_wait_drawn
hold Up
sleep "$seconds"
game_finish
[ -s "$folder/timer.txt" ] || fail "the game wrote no timer statistics"

value() { awk -v k="$1" '$1 == k { print $2 }' "$folder/timer.txt"; }
tps=$(value ticks_per_second)
p50=$(value late_p50_us)
p99=$(value late_p99_us)
echo "== timer under a flat-out render loop, 1024x768 on Xvfb, $(value timer_seconds) s"
echo "ticks per second   $tps  (aim 1000 +/- 0.2 %: $(awk -v t="$tps" 'BEGIN { d = (t - 1000) / 10; print (d < 0 ? -d : d) <= 0.2 ? "met" : "missed" }'))"
echo "tick lateness      median $p50 us, p99 $p99 us, worst $(value late_max_us) us  (aim p99 < 300 us: $([ "${p99%.*}" -lt 300 ] && echo met || echo missed))"
echo "skipped ticks      $(value skipped_ticks)"
echo "frames per second  $(value frames_per_second)  ($(value frames) frames)"
if grep -q "no sound" "$folder/game.err"; then
  echo "sound              off: $(grep -m1 "no sound" "$folder/game.err")"
else
  echo "sound              on, SDL audio driver $SDL_AUDIODRIVER"
fi
