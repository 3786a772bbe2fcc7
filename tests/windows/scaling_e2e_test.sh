#!/usr/bin/env bash
# tarnavel.exe --window at the desktop's scale under Wine on an X server of its own (Xvfb): the
# size asked is in the monitor's logical pixels, so at 150 % (144 DPI, as a player sets it in
# Windows' display settings, which Wine keeps as LogPixels) `--window 400x300` is a 600 x 450
# window, and at 100 % it is 400 x 300. The game is DPI aware (its manifest): without the scaling
# it would be the physical 400 x 300 at any scale.
#   scaling_e2e_test.sh ZIP WINE_RUN PREFIX
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_e2e.sh"
zip=$1
wine_e2e_begin scaling "$2" "$3"
status=0

start_xvfb
unzip_game "$zip"

# The game's window at `dpi`, asked for 400 x 300: the size of its client area, as Wine's X
# window for it has it (no window manager: the X window is the client area alone).
run_at() {
  local name=$1 dpi=$2 expected=$3
  "$wine_run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$dpi" /f >/dev/null 2>&1 || { fail "$name" "Wine's registry refused LogPixels"; return; }
  # The scale is read as a program starts: the prefix's server starts afresh with it.
  WINEPREFIX=$prefix wineserver -w
  start_game "$name" --window 400x300
  local win
  win=$(find_window '^Tarnavel 3D$' 90) || true
  if [ -z "$win" ]; then
    fail "$name" "no game window"
    return
  fi
  local size
  size=$(xwininfo -id "$win" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
  [ "$size" = "$expected" ] || fail "$name" "the window is $size at $dpi DPI, not $expected"
  xdotool windowfocus --sync "$win" key Escape
  local box
  box=$(find_window '^FRAMERATE TEST$') || true
  [ -n "$box" ] && xdotool windowfocus --sync "$box" key Return
  game_ended
  [ "$code" = 0 ] || fail "$name" "exit status $code, not 0"
}

run_at scaled 144 600x450
run_at unscaled 96 400x300
exit $status
