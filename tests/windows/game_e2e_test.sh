#!/usr/bin/env bash
# tarnavel.exe under Wine on an X server of its own (Xvfb), driven with xdotool:
#  - in a desktop window: Up skis (rows are covered), F12 saves a screenshot, Escape ends the
#    run with the report box ("FRAMERATE TEST", its text the report line on standard output),
#    exit status 0; the log, %LOCALAPPDATA%\Tarnavel\tarnavel.log in the prefix, holds the
#    version first and the screenshot's and the report's lines, in UTF-8;
#  - full screen with the mode the zip's config.exe writes on its command line (1024 x 768 at the
#    display's own rate, the desktop's size here): the window covers the screen, Alt+F4 ends the
#    run the same way;
#  - --vsync: the log names the swap interval set and the one read back, the same;
#  - a missing model file: the "Error" box with its text, exit status 1;
#  - `tarnavel.exe --version` through cmd.exe prints the version where it was asked.
# The game plays from the unzipped zip, as a player has it.
#   game_e2e_test.sh ZIP WINE_RUN PREFIX
# ZIP is Tarnavel3D-<version>-win64.zip; WINE_RUN is scripts/wine_run.sh; PREFIX a Wine prefix of
# the test's own, which is ended with the test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_e2e.sh"
zip=$1
wine_e2e_begin e2e "$2" "$3"
status=0

start_xvfb
unzip_game "$zip"
# The version as the zip's name gives it (Tarnavel3D-<version>-win64.zip).
version=$(basename "$zip")
version=${version#Tarnavel3D-}
version=${version%-win64.zip}

# After a case: a game the case left running (it failed before the end) is ended, so the next
# case starts alone.
finish() {
  if [ "$game" -ne 0 ]; then
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    game=0
  fi
}

# Closes the report box and checks what the run of case `name` left: the report line (in
# `line`), the same text in the box (its standard-error line), the exit status 0.
check_report() {
  local name=$1
  line=""
  local box
  box=$(find_window '^FRAMERATE TEST$') || true
  [ -n "$box" ] || { fail "$name" "no report box"; return; }
  xdotool windowfocus --sync "$box" key Return
  game_ended
  [ "$code" = 0 ] || fail "$name" "exit status $code, not 0"
  line=$(text "$name.out" | grep -E "$REPORT" || true)
  [ -n "$line" ] || fail "$name" "no report line on standard output"
  text "$name.err" | grep -qxF "FRAMERATE TEST: $line" ||
    fail "$name" "the box's text is not the report line"
}

# --- A desktop window: Up skis, Escape ends the run.
start_game windowed --window 640x480
win=$(find_window '^Tarnavel 3D$') || true
if [ -z "$win" ]; then
  fail windowed "no game window"
else
  xdotool windowfocus --sync "$win"
  xdotool keydown Up
  sleep 2
  xdotool keyup Up key F12
  # The screenshot is written by a thread of its own: its line comes before Escape is pressed.
  until_true 30 grep -q '^Screenshot saved to ' "$scratch/windowed.out" ||
    fail windowed "F12 saved no screenshot"
  xdotool key Escape
  check_report windowed
  rows=${line##* }
  [ -n "$rows" ] && [ "$rows" -gt 0 ] 2>/dev/null || fail windowed "Up covered no rows ($line)"
  # The log beside the settings file: the version first, then the terminal's lines word for
  # word, in UTF-8 (no UTF-16 of Windows' own, which iconv would refuse as UTF-8 or find NULs in).
  settings_file
  log="$(dirname "$settings")/tarnavel.log"
  if [ ! -f "$log" ]; then
    fail windowed "no log at $log"
  else
    [ "$(head -1 "$log")" = "tarnavel $version" ] || fail windowed "the log begins $(head -1 "$log")"
    shot=$(text windowed.out | grep '^Screenshot saved to ' || true)
    grep -qxF "$shot" "$log" || fail windowed "the log lacks \"$shot\""
    grep -qxF "$line" "$log" || fail windowed "the log lacks the report line \"$line\""
    iconv -f UTF-8 -t UTF-8 "$log" >/dev/null && ! grep -qaP '\x00' "$log" ||
      fail windowed "the log is not UTF-8"
  fi
fi
finish

# --- --vsync: the swap interval set through wglSwapIntervalEXT is the one wglGetSwapIntervalEXT
# reads back, as the log says (Wine offers WGL_EXT_swap_control, without the adaptive -1); or,
# where the driver offers none, the line that says so.
start_game vsync --window 480x360 --vsync
win=$(find_window '^Tarnavel 3D$') || true
if [ -z "$win" ]; then
  fail vsync "no game window"
else
  xdotool windowfocus --sync "$win" key Escape
  check_report vsync
  settings_file
  log="$(dirname "$settings")/tarnavel.log"
  paced=$(tr -d '\r' < "$log" | grep -E '^frame rate: in step with the display \(the command line\); swap interval -?[1-9] set, -?[1-9] read back$' || true)
  if [ -n "$paced" ]; then
    set_to=$(sed -E 's/.*swap interval (-?[0-9]+) set.*/\1/' <<<"$paced")
    read_back=$(sed -E 's/.* set, (-?[0-9]+) read back$/\1/' <<<"$paced")
    [ "$set_to" = "$read_back" ] || fail vsync "set $set_to, read back $read_back"
  else
    text vsync.err | grep -q "the display's vertical sync is not available here" ||
      fail vsync "the log names no swap interval and no fallback: $(grep '^frame rate' "$log" || true)"
  fi
fi
finish

# --- Full screen at 1024 x 768, the display's own rate, chosen with config.exe; Alt+F4 ends the
# run.
(cd "$scratch/game" && "$wine_run" "$prefix" config.exe --resolution 1024x768 --depth 32 \
   --refresh default >"$scratch/config.out" 2>&1) || fail config "config.exe wrote no settings"
start_game fullscreen
win=$(find_window '^Tarnavel 3D$') || true
if [ -z "$win" ]; then
  fail fullscreen "no game window"
else
  geometry=$(xdotool getwindowgeometry "$win")
  grep -q 'Position: 0,0' <<<"$geometry" && grep -q 'Geometry: 1024x768' <<<"$geometry" ||
    fail fullscreen "the window does not cover the screen: $geometry"
  xdotool windowfocus --sync "$win" key alt+F4
  check_report fullscreen
fi
finish

# --- A missing model file: the error box, exit status 1.
rm "$scratch/game/data/Tree7.ms3d"
start_game missing
box=$(find_window '^Error$') || true
if [ -z "$box" ]; then
  fail missing "no error box"
else
  xdotool windowfocus --sync "$box" key Return
  game_ended
  [ "$code" = 1 ] || fail missing "exit status $code, not 1"
  text missing.err | grep -qxF "Error: Couldn't load the model data\\model.ms3d" ||
    fail missing "not the model error's text"
fi
finish

# --- --version from cmd.exe: a program of the Windows subsystem, it attaches to the console it
# was started from and prints there.
printed=$(cd "$scratch/game" && "$wine_run" "$prefix" cmd /c "tarnavel.exe --version" 2>&1 |
            tr -d '\r') || true
grep -qxF "tarnavel $version" <<<"$printed" ||
  { echo "FAILED: version: cmd /c tarnavel.exe --version printed: $printed" >&2; status=1; }

exit $status
