#!/usr/bin/env bash
# The Windows build's suites, as `make test` runs them: the `windows` preset configured and built
# (tarnavel.exe, data/ and the test programs, cross-compiled with mingw-w64), then its CTest
# suites, each test program under Wine (scripts/wine_run.sh).
#   scripts/windows_tests.sh [JOBS]
# Without mingw-w64 or Wine the suites are skipped, with the reason; when TARNAVEL_REQUIRE_ALL is
# set (to anything but "" or "0", as CI sets it) that is a failure instead.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-2}

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 ||
  missing+=("mingw-w64 (g++-mingw-w64-x86-64-posix)")
if ! command -v wine64 >/dev/null 2>&1 && [ ! -x /usr/lib/wine/wine64 ] &&
   ! command -v wine >/dev/null 2>&1; then
  missing+=("Wine (wine, wine64)")
fi
command -v makensis >/dev/null 2>&1 || missing+=("NSIS (nsis)")
if [ ${#missing[@]} -gt 0 ]; then
  if [ -n "${TARNAVEL_REQUIRE_ALL:-}" ] && [ "${TARNAVEL_REQUIRE_ALL}" != "0" ]; then
    echo "Windows suites: failed: ${missing[*]} not installed, and TARNAVEL_REQUIRE_ALL asks" \
         "every suite to run (scripts/deps.sh windows installs them)" >&2
    exit 1
  fi
  echo "Windows suites: skipped: ${missing[*]} not installed (scripts/deps.sh windows installs them)"
  exit 0
fi

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"
