#!/usr/bin/env bash
# tarnavel.exe under Wine on Xorg with the dummy video driver, a desktop with real modes
# (1920 x 1080 and the game's): full screen at 1024 x 768 (chosen with the zip's config.exe on
# its command line) changes the mode, and Escape, then Alt+F4, each give the desktop its mode
# back before the report box; then, with a window manager (openbox), another program activated
# gives the desktop its mode back and minimises the game, and the game activated again sets its
# mode again and plays on to its report.
#   modes_e2e_test.sh ZIP WINE_RUN PREFIX
# The dummy screen is the Linux tests' own (tests/support/x_server.cpp). Xorg takes an absolute
# configuration path from root only: elsewhere, or without Xorg, the test is skipped (status 77),
# or fails when TARNAVEL_REQUIRE_ALL asks every suite to run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_e2e.sh"
zip=$1
wine_e2e_begin modes "$2" "$3"

cannot_run() {
  if [ -n "${TARNAVEL_REQUIRE_ALL:-}" ] && [ "${TARNAVEL_REQUIRE_ALL}" != "0" ]; then
    echo "FAILED: $*, and TARNAVEL_REQUIRE_ALL asks every suite to run" >&2
    exit 1
  fi
  echo "[  SKIPPED ] $*"
  exit 77
}

[ "$(id -u)" -eq 0 ] || cannot_run "Xorg takes a configuration file from root only"
command -v Xorg >/dev/null 2>&1 || cannot_run "Xorg is not installed"

dummy_xorg_config >"$scratch/xorg.conf"
start_x_server 20 Xorg -config "$scratch/xorg.conf" -logfile "$scratch/xorg.log" -nolisten tcp \
  -noreset || cannot_run "Xorg with the dummy driver did not start"

current_mode() { xrandr 2>/dev/null | awk '/\*/ {print $1; exit}'; }
desktop=$(current_mode)
[ "$desktop" = 1920x1080 ] || { echo "the dummy desktop runs at '$desktop'" >&2; exit 1; }

unzip_game "$zip"
# The zip holds no settings: 1024 x 768 at the display's own rate, from config.exe.
(cd "$scratch/game" && "$wine_run" "$prefix" config.exe --resolution 1024x768 --depth 32 \
   --refresh default >/dev/null) || { echo "config.exe wrote no settings" >&2; exit 1; }

status=0
fail() {
  echo "FAILED: $1: $2" >&2
  grep -v '^ALSA lib' "$scratch/$1.err" 2>/dev/null | tail -10 >&2
  status=1
}

# One full-screen run ended by `keys`: the mode while it plays, and given back before its box.
run() {
  local name=$1 keys=$2
  start_game "$name"
  local window
  window=$(find_window '^Tarnavel 3D$' 90) || true
  if [ -z "$window" ]; then
    fail "$name" "no game window"
  else
    local playing
    playing=$(current_mode)
    [ "$playing" = 1024x768 ] || fail "$name" "the display runs at $playing while the game plays"
    xdotool windowfocus --sync "$window" key "$keys"
    local box
    box=$(find_window '^FRAMERATE TEST$') || true
    if [ -z "$box" ]; then
      fail "$name" "no report box"
    else
      local after
      after=$(current_mode)
      [ "$after" = "$desktop" ] || fail "$name" "the display stays at $after after the run"
      xdotool windowfocus --sync "$box" key Return
    fi
  fi
  game_ended
  [ "$code" = 0 ] || fail "$name" "exit status $code, not 0"
}

run escape Escape
run alt-f4 alt+F4

# The focus, taken by another program on a desktop with a window manager (Alt+Tab, a prompt, a
# click elsewhere): the game gives the desktop its mode back and steps aside minimised; activated
# again, it sets its mode again and plays on to its report.
command -v openbox >/dev/null 2>&1 || cannot_run "openbox is not installed"
openbox >"$scratch/openbox.log" 2>&1 &
ends_with_test $!
# A window manager is running once it has claimed the screen's window-manager selection.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
until_true 20 wm_running || { echo "openbox did not start" >&2; exit 1; }
xmessage -geometry 300x80+20+20 -title "Another program" "another program" &
ends_with_test $!
other=$(find_window '^Another program$' 30) || true
[ -n "$other" ] || { echo "the other program's window did not come" >&2; exit 1; }

iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
mode_is() { [ "$(current_mode)" = "$1" ]; }
start_game focus
window=$(find_window '^Tarnavel 3D$' 90) || true
if [ -z "$window" ]; then
  fail focus "no game window"
else
  until_true 30 mode_is 1024x768 || fail focus "the display runs at $(current_mode) while it plays"
  # Ready once the window manager has made the game the active window (it focuses a new window
  # as it maps it).
  game_active() { xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '0x%x' "$window")\b"; }
  until_true 30 game_active || fail focus "the game's window never became the active one"
  xdotool windowactivate "$other"
  until_true 30 mode_is "$desktop" ||
    fail focus "the display stays at $(current_mode) with another program in front"
  until_true 30 iconic "$window" || fail focus "the game's window is not minimised in the background"
  xdotool windowactivate "$window"
  until_true 30 mode_is 1024x768 || fail focus "the display runs at $(current_mode) back in the game"
  iconic "$window" && fail focus "the game's window stays minimised once activated"
  xdotool windowfocus --sync "$window" key Escape
  box=$(find_window '^FRAMERATE TEST$') || true
  if [ -z "$box" ]; then
    fail focus "no report box"
  else
    mode_is "$desktop" || fail focus "the display stays at $(current_mode) after the run"
    xdotool windowactivate --sync "$box" key Return
  fi
fi
game_ended
[ "$code" = 0 ] || fail focus "exit status $code, not 0"
exit $status
