#!/usr/bin/env bash
# Runs a Windows program under Wine: the Windows build's tests go through it (CMake's
# CMAKE_CROSSCOMPILING_EMULATOR, cmake/Windows.cmake).
#   scripts/wine_run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# PREFIX is a Wine prefix of the build's own (build-windows/wine-prefix), never the user's
# ~/.wine. The first run makes it, once (others wait for it under a lock): no Gecko or Mono
# installer, no crash dialog. Wine's debug output is off; the program's exit status is this
# script's.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
prefix=$1
shift

wine=""
for candidate in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$candidate" >/dev/null 2>&1; then
    wine=$(command -v "$candidate")
    break
  fi
done
if [ -z "$wine" ]; then
  echo "$0: Wine is not installed (Debian: apt-get install wine wine64)" >&2
  exit 2
fi

export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Gecko (mshtml) or Mono (mscoree) install dialog while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/.tarnavel-ready" ]; then
    "$wine" wineboot --init >/dev/null 2>&1
    # A crashing program prints its backtrace and ends; no dialog waits for a click.
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      >/dev/null 2>&1
    touch "$prefix/.tarnavel-ready"
  fi
) 9>"$prefix.lock"

exec "$wine" "$@"
