#!/usr/bin/env bash
# Runs a Windows program under Wine on an X server of its own (Xvfb), for the tests that open
# windows: its Wine prefix is ended with it, so the next such test starts with a Wine desktop on
# its own X server.
#   on_xvfb.sh WINE_RUN PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
wine_run=$1
prefix=$2
shift 2
scratch=$(mktemp -d /tmp/tarnavel-wine-xvfb.XXXXXX)
xvfb=0
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  [ "$xvfb" -ne 0 ] && kill "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$scratch/display" ] && break
  sleep 0.05
done
[ -s "$scratch/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$scratch/display")"

status=0
"$wine_run" "$prefix" "$@" || status=$?
exit $status
