#!/usr/bin/env bash
# Plays a scripted session of the real game on a private Xvfb: skiing, turning into the trees,
# crashing and getting up, zooming, switching the skier model, then Escape and the report box.
# Used with sanitizer builds (make sanitize-session): fails when the game does not end with
# code 0 and its report, or when a sanitizer wrote a report.
# Usage: scripts/play_session.sh BUILD-FOLDER [SECONDS]   (default 20)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/game_under_xvfb.sh"

build=${1:?usage: play_session.sh BUILD-FOLDER [SECONDS]}
seconds=${2:-20}
suppressions="$here/sanitizer_suppressions"
logs=$(mktemp -d /tmp/tarnavel_sanitizer_XXXXXX)
# Leaks are not looked for here: SDL unloads the X libraries it opened at exit, and what they
# left cannot even be named. The game's own allocations are leak-checked by the unit tests,
# which run the whole entry routine headless under AddressSanitizer.
export ASAN_OPTIONS="log_path=$logs/asan:detect_leaks=0:abort_on_error=0"
export UBSAN_OPTIONS="log_path=$logs/ubsan:print_stacktrace=1"
# Mesa allocates and copies vertex buffers for every batch it draws. Under ThreadSanitizer each
# allocation of 64 KiB or more has its shadow cleared by mmap, a system call per draw, and every
# copy is checked: the game then draws two frames a second. Clearing the shadow in place, and
# checking only calls made from our own (instrumented) code, brings it to about ten.
tsan_speed="clear_shadow_mmap_threshold=1073741824:ignore_noninstrumented_modules=1"
export TSAN_OPTIONS="log_path=$logs/tsan:suppressions=$suppressions/tsan.supp:second_deadlock_stack=1:$tsan_speed"
# At a few frames a second a tenth of a second is less than a frame: hold keys longer.
export KEY_HOLD=0.5

xvfb_start
game_folder "$build"
# With sound: SDL's disk driver plays it into a file, so the audio thread runs with no server.
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$folder/sound.raw"
started=$(date +%s)
game_start "$build"
game_wait_drawn

end=$((started + seconds))
round=0
while [ "$(date +%s)" -lt "$end" ]; do
  round=$((round + 1))
  hold Up                  # start skiing, or get up after a crash
  sleep 1
  hold KP_Add 0.3          # zoom in
  hold Left 1.5            # across the piste toward the trees
  hold Right 1.5
  hold a                   # the single-piece skier, and back on the next round
  hold KP_Subtract 0.3
  sleep 0.5
  hold Up                  # get up, if down
  hold Down 0.5            # brake
  hold m                   # sound off, and on again next round
done
game_finish
elapsed=$(( $(date +%s) - started ))

status=0
report=$(grep -o 'FPS: .*' "$folder/game.out")
echo "session: $elapsed s, $round rounds, exit code $game_status, $report"
[ "$game_status" -eq 0 ] || { echo "session: the game ended with code $game_status" >&2; status=1; }
[ -n "$report" ] || { echo "session: no report on standard output" >&2; status=1; }
# Sound: a recording with at least one byte that is not zero (a silent one is all zeros).
[ "$(tr -d '\000' < "$folder/sound.raw" 2>/dev/null | head -c 1 | wc -c)" -eq 1 ] ||
  { echo "session: the game played no sound" >&2; status=1; }
if compgen -G "$logs/*" > /dev/null; then
  echo "session: sanitizer reports:" >&2
  cat "$logs"/* >&2
  status=1
fi
grep -E "ERROR: (Address|Thread|Leak)Sanitizer|runtime error:" "$folder/game.err" >&2 && status=1
rm -rf "$logs"
exit $status
