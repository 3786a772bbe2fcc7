#!/usr/bin/env bash
# tarnavel.exe carries its resources: the version of project() in its version information, the
# manifest's per-monitor DPI awareness, and the game's icon (an icon group among its resources).
#   resources_test.sh PROGRAM.exe VERSION
set -euo pipefail
program=$1
version=$2
status=0

# The version information's strings are UTF-16: "ProductVersion" is followed by its value.
wide=$(strings -el "$program")
product=$(grep -A1 -x 'ProductVersion' <<<"$wide" | tail -1 || true)
if [ "$product" != "$version" ]; then
  echo "ProductVersion is '$product', not '$version'" >&2
  status=1
fi
narrow=$(strings "$program")
if ! grep -q '<dpiAwareness[^>]*>PerMonitorV2' <<<"$narrow"; then
  echo "no manifest with per-monitor DPI awareness" >&2
  status=1
fi
# An .ico's pictures are embedded as they are: the PNG signature of at least one.
if ! LC_ALL=C grep -qa $'\x89PNG' "$program"; then
  echo "no icon picture among the resources" >&2
  status=1
fi
exit $status
