#!/usr/bin/env bash
# Runs a Windows program under Wine on an X server of its own (Xvfb), for the tests that open
# windows: its Wine prefix is ended with it, so the next such test starts with a Wine desktop on
# its own X server.
#   on_xvfb.sh WINE_RUN PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_e2e.sh"
wine_e2e_begin xvfb "$1" "$2"
shift 2
start_xvfb

status=0
"$wine_run" "$prefix" "$@" || status=$?
exit $status
