#!/usr/bin/env bash
# Records a scripted run's sound and draws its spectrogram, to look at what the game plays: the
# real game on a private Xvfb with SDL's disk audio driver, standing 2 s, skiing straight 3 s,
# carving left and right 3 s, braking 2 s, then hard left into the trees (the crash) and Escape.
# Writes OUT.raw (32-bit float stereo at the game's rate), OUT.wav and OUT.png (sox's
# spectrogram).
# Usage: scripts/listen.sh [BUILD-FOLDER] [OUT]   (default: build /tmp/tarnavel_listen)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/game_under_xvfb.sh"

build=${1:-build}
out=${2:-/tmp/tarnavel_listen}
command -v sox >/dev/null || fail "sox is missing (scripts/deps.sh test installs it)"
# The rate the game plays at, from the one place that sets it.
rate=$(sed -n 's/^constexpr int DEFAULT_SAMPLE_RATE = \([0-9]*\);.*/\1/p' "$here/../sound/ski_synth.h")
[ -n "$rate" ] || fail "no DEFAULT_SAMPLE_RATE in sound/ski_synth.h"
export KEY_HOLD=0.4
xvfb_start
game_folder "$build"
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$out.raw"
game_start "$build"
game_wait_drawn
sleep 2                 # standing
hold Up
sleep 3                 # skiing straight
hold Left 0.7; hold Right 1.2; hold Left 1.0
hold Down 2             # braking
hold Up                 # on again
sleep 1.5
hold Left 4             # into the trees
sleep 1
game_finish
sox -t raw -r "$rate" -e floating-point -b 32 -c 2 "$out.raw" "$out.wav" ||
  fail "sox could not read the recording"
sox "$out.wav" -n spectrogram -o "$out.png" -t "Tarnavel 3D: a run's sound" \
  -c "standing, skiing, carving, braking, the crash" -x 1600 -y 513 -z 90 ||
  fail "sox could not draw the spectrogram"
echo "listen: $out.wav and its spectrogram $out.png ($(grep -o 'FPS: .*' "$folder/game.out"))"
