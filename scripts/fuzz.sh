#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a set time each, one after another; a fault found
# by one does not stop the others.
#   scripts/fuzz.sh BUILD_DIR SECONDS
# A target's seed folders are listed, one a line, in <target>.seeds beside it; what it finds
# new goes to BUILD_DIR/corpus/<target>/ and crash reproducers to BUILD_DIR/artifacts/.
# Fails when a target finds a fault, when no target was built, and when a target ran no input
# (a smoke that ran nothing proves nothing).
set -euo pipefail
build=${1:?build folder}
seconds=${2:?seconds}
mkdir -p "$build/artifacts"
status=0
# The list is read whole before any target runs, and a target's standard input is /dev/null: a
# target that reads its input must not eat the names of the targets after it.
mapfile -t targets < <(find "$build/tests" -type f -name 'fuzz_*' -perm -u+x ! -name '*.seeds' \
  2>/dev/null | sort)
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  if [ -f "$exe.seeds" ]; then
    while IFS= read -r dir; do [ -n "$dir" ] && seeds+=("$dir"); done < "$exe.seeds"
  fi
  echo "== $name for ${seconds}s"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/artifacts/$name-" "$corpus" "${seeds[@]}" \
       </dev/null 2>"$build/$name.log"; then
    echo "$name found a fault; see $build/$name.log and $build/artifacts/"
    tail -n 40 "$build/$name.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/$name.log" | tail -n 2 || true
    units=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$build/$name.log" | tail -n 1)
    if [ "${units:-0}" -eq 0 ]; then
      echo "$name ran no input; see $build/$name.log"
      status=1
    fi
  fi
done
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz targets built in $build/tests"
  status=1
fi
exit $status
