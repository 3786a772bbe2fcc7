#!/usr/bin/env bash
# `make tidy` goes over every source the build compiles: the file pattern the Makefile hands
# run-clang-tidy matches each source file of the checkout in the build's compile database.
#   tests/scripts/tidy_sources_test.sh CHECKOUT BUILD
set -euo pipefail
checkout=${1:?the checkout holding the Makefile}
build=${2:?the build folder holding compile_commands.json}

# The run-clang-tidy command `make tidy` would run (make -n prints it and runs nothing).
command=$(make --no-print-directory -n -C "$checkout" tidy BUILD="$build" | grep '^run-clang-tidy ')
pattern=$(sed -n "s/^run-clang-tidy .* '\([^']*\)'\$/\1/p" <<<"$command")
if [ -z "$pattern" ]; then
  echo "FAIL: no file pattern in: $command"
  exit 1
fi

# run-clang-tidy searches each file's path with Python's re, so the test does too.
python3 - "$pattern" "$checkout" "$build/compile_commands.json" <<'PYTHON'
import json, os, re, sys
pattern, checkout, database = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3]
files = sorted({os.path.realpath(entry["file"]) for entry in json.load(open(database))})
ours = [f for f in files if f.startswith(checkout + os.sep)]
missed = [f for f in ours if not re.search(pattern, f)]
folders = sorted({os.path.relpath(f, checkout).split(os.sep)[0] for f in ours})
print(f"pattern {pattern!r}: {len(ours) - len(missed)} of {len(ours)} sources, folders {folders}")
for f in missed:
    print(f"FAIL: make tidy leaves out {os.path.relpath(f, checkout)}")
sys.exit(1 if missed or len(ours) < 10 else 0)
PYTHON
