#!/usr/bin/env bash
# tarnavel.exe under Wine on Xorg with the dummy video driver, a desktop with real modes
# (1920 x 1080 and the game's): full screen at 1024 x 768 (chosen with the zip's config.exe on
# its command line) changes the mode, and Escape, then Alt+F4, each give the desktop its mode
# back before the report box.
#   modes_e2e_test.sh ZIP WINE_RUN PREFIX XSERVER_SOURCE
# XSERVER_SOURCE is tests/support/x_server.cpp, whose dummy screen (XORG_DUMMY_CONFIG) this test
# uses too. Xorg takes an absolute configuration path from root only: elsewhere, or without Xorg,
# the test is skipped (status 77), or fails when TARNAVEL_REQUIRE_ALL asks every suite to run.
set -euo pipefail
zip=$1
wine_run=$2
prefix=$3
xserver_source=$4
scratch=$(mktemp -d /tmp/tarnavel-wine-modes.XXXXXX)
xorg=0
game=0

cleanup() {
  [ "$game" -ne 0 ] && kill "$game" 2>/dev/null
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  [ "$xorg" -ne 0 ] && kill "$xorg" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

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

sed -n '/XORG_DUMMY_CONFIG = R"(/,/^)";/p' "$xserver_source" | sed '1s/.*R"(//; $d' \
  >"$scratch/xorg.conf"
grep -q 'Driver "dummy"' "$scratch/xorg.conf" || { echo "no dummy screen in $xserver_source" >&2; exit 1; }
Xorg -config "$scratch/xorg.conf" -logfile "$scratch/xorg.log" -displayfd 3 -nolisten tcp \
  -noreset 3>"$scratch/display" >/dev/null 2>&1 &
xorg=$!
for _ in $(seq 400); do
  [ -s "$scratch/display" ] && break
  sleep 0.05
done
[ -s "$scratch/display" ] || cannot_run "Xorg with the dummy driver did not start"
export DISPLAY=":$(cat "$scratch/display")"

current_mode() { xrandr 2>/dev/null | awk '/\*/ {print $1; exit}'; }
desktop=$(current_mode)
[ "$desktop" = 1920x1080 ] || { echo "the dummy desktop runs at '$desktop'" >&2; exit 1; }

mkdir -p "$scratch/unzipped"
(cd "$scratch/unzipped" && cmake -E tar xf "$zip")
mv "$scratch"/unzipped/* "$scratch/game"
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
  (cd "$scratch/game" && exec "$wine_run" "$prefix" tarnavel.exe \
     >"$scratch/$name.out" 2>"$scratch/$name.err") &
  game=$!
  local window
  window=$(timeout 90 xdotool search --sync --onlyvisible --name '^Tarnavel 3D$' | head -1) || true
  if [ -z "$window" ]; then
    fail "$name" "no game window"
  else
    local playing
    playing=$(current_mode)
    [ "$playing" = 1024x768 ] || fail "$name" "the display runs at $playing while the game plays"
    xdotool windowfocus --sync "$window" key "$keys"
    local box
    box=$(timeout 60 xdotool search --sync --onlyvisible --name '^FRAMERATE TEST$' | head -1) ||
      true
    if [ -z "$box" ]; then
      fail "$name" "no report box"
    else
      local after
      after=$(current_mode)
      [ "$after" = "$desktop" ] || fail "$name" "the display stays at $after after the run"
      xdotool windowfocus --sync "$box" key Return
    fi
  fi
  local code=0
  for _ in $(seq 600); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && WINEPREFIX=$prefix wineserver -k 2>/dev/null
  wait "$game" || code=$?
  game=0
  [ "$code" = 0 ] || fail "$name" "exit status $code, not 0"
}

run escape Escape
run alt-f4 alt+F4
exit $status
