#!/usr/bin/env bash
# Starts the game from the build folder, which holds the generated data/ (and, after the first
# run, the player's display settings "QVX.cfg").
set -euo pipefail
build=${1:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tarnavel 3D needs a graphical desktop (no DISPLAY is set); run it from a desktop session, or try: Xvfb :1 -screen 0 1024x768x24 & DISPLAY=:1 make play" >&2
  exit 1
fi
cd "$build"
# The game finds its configuration program ("config.exe", built as ./config) beside itself.
exec ./tarnavel
