#!/usr/bin/env bash
# Runs a Windows program under Wine with a PulseAudio server of its own (a null sink), which
# Wine's PulseAudio driver gives the program as waveOut's default device: for the tests of the
# sound output that need a device to open. Its Wine prefix is ended with it.
#   on_pulse.sh WINE_RUN PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_e2e.sh"
wine_e2e_begin pulse "$1" "$2"
shift 2
if ! start_pulse 48000; then
  echo "pulseaudio does not answer" >&2
  tail -20 "$scratch/pulseaudio.err" >&2
  exit 1
fi

status=0
"$wine_run" "$prefix" "$@" || status=$?
exit $status
