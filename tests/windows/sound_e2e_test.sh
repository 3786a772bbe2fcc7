#!/usr/bin/env bash
# tarnavel.exe's sound under Wine, played to a PulseAudio server of the test's own (a null sink)
# and recorded with parec: standing still is silent, skiing is heard, nothing passes the synth's
# ceiling. The game runs in a desktop window on an Xvfb of its own.
#   sound_e2e_test.sh ZIP WINE_RUN PREFIX
# ZIP is Tarnavel3D-<version>-win64.zip; WINE_RUN is scripts/wine_run.sh; PREFIX a Wine prefix of
# the test's own, which is ended with the test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_e2e.sh"
zip=$1
wine_e2e_begin sound "$2" "$3"
RATE=48000
FRAME_BYTES=8           # two 32-bit float samples
CEILING=0.85            # the synth's output ceiling (sound/ski_synth.h)

die() {
  echo "FAILED: $*" >&2
  for f in game.out game.err pulseaudio.err; do
    [ -s "$scratch/$f" ] && { echo "--- $f"; grep -v '^ALSA lib' "$scratch/$f" | tail -20; } >&2
  done
  exit 1
}

start_xvfb

# A PulseAudio of the test's own with a float null sink, and parec recording its monitor.
start_pulse $RATE || die "pulseaudio does not answer"
recording=$scratch/recording.raw
parec --device=tarnavel_test.monitor --format=float32le --rate=$RATE --channels=2 --raw \
  --latency-msec=20 --file-format=raw "$recording" &
ends_with_test $!
recording_started() { [ -n "$(pactl list short source-outputs)" ]; }
until_true 20 recording_started || die "parec does not record"

# The recording's length so far, in bytes, on a frame boundary.
mark() { local size; size=$(stat -c %s "$recording"); echo $((size / FRAME_BYTES * FRAME_BYTES)); }
# sox's statistics of the recording from byte `from` to byte `to`: "PEAK RMS".
levels() {
  local from=$1 to=$2
  tail -c +$((from + 1)) "$recording" | head -c $((to - from)) >"$scratch/part.raw"
  sox -t raw -e float -b 32 -c 2 -r $RATE "$scratch/part.raw" -n stat 2>&1 |
    awk '/^Maximum amplitude/ {max=$3} /^Minimum amplitude/ {min=-$3}
         /^RMS +amplitude/ {rms=$3} END {print (max > min ? max : min), rms}'
}
# Whether the last 50 ms of the recording sound at all.
heard() {
  local end
  end=$(mark)
  [ "$end" -gt $((RATE / 20 * FRAME_BYTES)) ] || return 1
  local peak
  read -r peak _ <<<"$(levels $((end - RATE / 20 * FRAME_BYTES)) "$end")"
  awk -v p="$peak" 'BEGIN {exit !(p > 0)}'
}

unzip_game "$zip"
start_game game --window 640x480
window=$(find_window '^Tarnavel 3D$') || true
[ -n "$window" ] || die "no game window"
stream_open() { [ -n "$(pactl list short sink-inputs)" ]; }
until_true 30 stream_open || die "the game opened no sound stream"
xdotool windowfocus --sync "$window"

# Standing at the start: a second and a half.
sleep 0.5
standingFrom=$(mark)
sleep 1.5
standingTo=$(mark)

# Skiing: from the moment it is heard, a second and a half.
xdotool keydown Up
until_true 20 heard || die "the press of Up was not taken: the skier is not heard"
sleep 0.3
skiingFrom=$(mark)
sleep 1.5
skiingTo=$(mark)
xdotool keyup Up key Escape

box=$(find_window '^FRAMERATE TEST$') || true
[ -n "$box" ] || die "no report box"
xdotool windowfocus --sync "$box" key Return
game_ended
[ "$code" = 0 ] || die "exit status $code, not 0"
grep -q 'no sound' "$scratch/game.err" && die "the game found no sound device"

read -r standingPeak _ <<<"$(levels "$standingFrom" "$standingTo")"
read -r _ skiingRms <<<"$(levels "$skiingFrom" "$skiingTo")"
read -r peak _ <<<"$(levels 0 "$(mark)")"
echo "standing peak $standingPeak, skiing rms $skiingRms, peak $peak"
failed=0
awk -v p="$standingPeak" 'BEGIN {exit !(p == 0)}' || { echo "standing is not silent" >&2; failed=1; }
awk -v r="$skiingRms" 'BEGIN {exit !(r > 0.01)}' || { echo "skiing is not heard" >&2; failed=1; }
awk -v p="$peak" -v c="$CEILING" 'BEGIN {exit !(p <= c + 0.001)}' ||
  { echo "the sound passes the ceiling $CEILING" >&2; failed=1; }
exit $failed
