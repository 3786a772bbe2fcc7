#!/usr/bin/env bash
# Runs every Google Benchmark program (an executable named *_bench) under the build folder's
# tools/ tree. Usage: scripts/bench.sh [build-folder]   (default: build)
set -uo pipefail

build="${1:-build}"
if [ ! -d "$build/tools" ]; then
  echo "bench: no $build/tools folder; build first (make bench)" >&2
  exit 1
fi

mapfile -t programs < <(find "$build/tools" -type f -name '*_bench' -perm -u+x | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "bench: no *_bench programs under $build/tools" >&2
  exit 1
fi

status=0
for program in "${programs[@]}"; do
  echo "== $(basename "$program")"
  "$program" || { echo "bench: $program failed" >&2; status=1; }
done

# The simulation timer beside the flat-out render loop of the real game (needs Xvfb).
if [ -x "$build/tarnavel" ]; then
  "$(dirname "$0")/bench_timing.sh" "$build" 10 || { echo "bench: bench_timing failed" >&2; status=1; }
fi
# The frame paces side by side: flat out, --max-fps 60 and --max-fps 30, full screen and in a small
# window (where the limiter's own precision shows).
if [ -x "$build/tarnavel" ]; then
  for window in "" 480x360; do
    "$(dirname "$0")/bench_pacing.sh" linux "$build" 10 $window ||
      { echo "bench: bench_pacing failed" >&2; status=1; }
  done
fi
# The same beside it for the Windows build under Wine, when it is built (make windows).
windows_build="$(dirname "$build")/build-windows"
if [ -f "$windows_build/tarnavel.exe" ] && { command -v wine >/dev/null 2>&1 || [ -x /usr/lib/wine/wine64 ]; }; then
  "$(dirname "$0")/bench_timing_windows.sh" "$windows_build" 10 ||
    { echo "bench: bench_timing_windows failed" >&2; status=1; }
  for window in "" 480x360; do
    "$(dirname "$0")/bench_pacing.sh" windows "$windows_build" 10 $window ||
      { echo "bench: bench_pacing (windows) failed" >&2; status=1; }
  done
fi
exit $status
