#!/usr/bin/env bash
# A player's first start of tarnavel.exe from the unzipped zip, which holds no QVX.cfg, under Wine
# on an X server of its own (Xvfb), driven with xdotool:
#  - the game runs config.exe (ShellExecuteEx) and waits for it: its dialog comes up before any
#    game window; a choice and OK write the player's QVX.cfg, in %LOCALAPPDATA%\Tarnavel, the
#    very bytes the Linux `config` writes for the same choice on its command line, and nothing
#    beside the game; then the game comes up full screen, Up and Escape give the report box (its
#    text the report line on standard output) and exit status 0;
#  - Cancel in that dialog: no QVX.cfg, no message box, the game plays in its default mode, as
#    the Linux game does with the Linux `config` cancelled the same way (run here beside it).
#   first_run_e2e_test.sh ZIP WINE_RUN PREFIX LINUX_CONFIG LINUX_GAME
# ZIP is Tarnavel3D-<version>-win64.zip; WINE_RUN is scripts/wine_run.sh; PREFIX a Wine prefix of
# the test's own, which is ended with the test; LINUX_CONFIG and LINUX_GAME the Linux build's
# `config` and `tarnavel`.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_e2e.sh"
zip=$1
linux_config=$4
linux_game=$5
for program in Xvfb xdotool xwininfo xxd; do
  command -v "$program" >/dev/null || { echo "$program is not installed" >&2; exit 1; }
done
for program in "$linux_config" "$linux_game"; do
  [ -x "$program" ] || { echo "no Linux program at $program" >&2; exit 1; }
done
wine_e2e_begin first-run "$2" "$3"
status=0

start_xvfb
settings_file

# A fresh copy of the zip's one folder as $scratch/`name`, as a player has it on the first start,
# with no settings of an earlier case or test in the prefix; the game started there in the
# background, its output in $scratch/`name`.out and .err.
start_first_game() {
  local name=$1
  rm -f "$settings"
  unzip_game "$zip"
  mv "$scratch/game" "$scratch/$name"
  (cd "$scratch/$name" && exec "$wine_run" "$prefix" tarnavel.exe >"$scratch/$name.out" \
     2>"$scratch/$name.err") &
  game=$!
}


# A window's size, WIDTHxHEIGHT.
size_of() {
  xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

# After a case: a game the case left running (it failed before the end) is ended, so the next
# case starts alone.
finish() {
  if [ "$game" -ne 0 ]; then
    kill "$game" 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    game=0
  fi
}



# --- OK in the dialog the game started: the QVX.cfg the Linux `config` writes, then the game.
# Xvfb's one mode is 1024 x 768; Tab Up chooses 16-bit colour (the game's default is 32), so the
# file is the dialog's and no default. Tab order: resolution, colour depth, refresh rate, OK.
name=ok
mkdir -p "$scratch/linux_ok"
(cd "$scratch/linux_ok" &&
  env -u DISPLAY "$linux_config" --resolution 1024x768 --depth 16 --refresh default >/dev/null)
start_first_game "$name"
[ ! -e "$scratch/$name/QVX.cfg" ] || fail "$name" "the zip holds a QVX.cfg"
dialog=$(find_window "Display settings") || true
if [ -z "$dialog" ]; then
  fail "$name" "the game showed no configuration dialog"
else
  xdotool windowfocus --sync "$dialog"
  xdotool key --delay 30 Tab Up
  # The game waits for the configuration program: no game window while its dialog is up.
  [ -z "$(window_now "Tarnavel 3D")" ] || fail "$name" "the game's window came before the settings"
  xdotool key Return
  win=$(find_window '^Tarnavel 3D$') || true
  if [ -z "$win" ]; then
    fail "$name" "no game window after the dialog"
  else
    written=$(bytes_of "$settings")
    expected=$(bytes_of "$scratch/linux_ok/QVX.cfg")
    [ "$written" = "$expected" ] ||
      fail "$name" "config.exe wrote $written, the Linux config $expected for the same choice"
    [ ! -e "$scratch/$name/QVX.cfg" ] || fail "$name" "config.exe wrote QVX.cfg beside the game"
    [ "$(size_of "$win")" = 1024x768 ] || fail "$name" "the window is $(size_of "$win"), not 1024x768"
    play_to_report "$name" "$win"
  fi
fi
finish

# --- Cancel in that dialog, under Wine and on Linux: what each game then does, side by side.
# Cancels the dialog `dialog` of case `name` and plays on; `run` then tells what the game did:
# "SIZE SETTINGS boxes:N END", its window's size, the bytes of the settings file `file` ("missing"
# for none), the message boxes it showed, and whether the run ended with the report and exit
# status 0.
cancelled() {
  local name=$1 file=$2 dialog=$3 win boxes
  run="no dialog"
  if [ -z "$dialog" ]; then
    fail "$name" "the game showed no configuration dialog"
    return
  fi
  xdotool windowfocus --sync "$dialog" key Escape
  run="no window"
  win=$(window_named "Tarnavel 3D") || true
  if [ -z "$win" ]; then
    fail "$name" "no game window after Cancel"
    return
  fi
  local size
  size=$(size_of "$win")
  # The boxes of the settings' path (each also a "TITLE: text" line on standard error).
  boxes=$(text "$name.err" | grep -cE '^(WAIT FOR CONFIG ERROR|SHUTDOWN ERROR): ' || true)
  local before=$status end=ended
  play_to_report "$name" "$win"
  [ "$status" = "$before" ] || end=failed
  run="$size $(bytes_of "$file") boxes:$boxes $end"
}

name=cancel
start_first_game "$name"
cancelled "$name" "$settings" "$(find_window "Display settings" || true)"
windows_run=$run
finish

# The Linux game in a folder of the same data, its configuration program the Linux `config`
# under the name the game launches.
name=linux_cancel
mkdir -p "$scratch/$name"
cp -r "$scratch/cancel/data" "$scratch/$name/data"
printf '#!/bin/sh\nexec "%s" "$@"\n' "$linux_config" >"$scratch/$name/config.exe"
chmod +x "$scratch/$name/config.exe"
(cd "$scratch/$name" && exec "$linux_game" >"$scratch/$name.out" 2>"$scratch/$name.err") &
game=$!
# The Linux dialog, by its class: xdotool's name match does not read its title's dash.
linux_dialog() {
  timeout 60 xdotool search --sync --onlyvisible --classname '^config$' 2>/dev/null | head -1
}
cancelled "$name" "$scratch/$name/QVX.cfg" "$(linux_dialog || true)"
linux_run=$run
finish

echo "after Cancel: Windows $windows_run; Linux $linux_run"
[ "$windows_run" = "1024x768 missing boxes:0 ended" ] ||
  fail cancel "after Cancel the Windows game did: $windows_run"
[ "$windows_run" = "$linux_run" ] ||
  fail cancel "after Cancel the Windows game did $windows_run, the Linux game $linux_run"

exit $status
