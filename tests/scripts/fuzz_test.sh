#!/usr/bin/env bash
# scripts/fuzz.sh fails when there is nothing to fuzz or a target ran nothing, and passes a target
# that ran inputs. The targets here are stand-ins that print what a libFuzzer run prints.
#   tests/scripts/fuzz_test.sh SCRIPT
set -uo pipefail
script=${1:?path of scripts/fuzz.sh}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# expect NAME STATUS BUILD: runs the script on BUILD for one second, wants exit status STATUS.
expect() {
  local name=$1 want=$2 build=$3
  "$script" "$build" 1 >"$scratch/$name.out" 2>&1
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL $name: exit $got, expected $want"; sed 's/^/  /' "$scratch/$name.out"
    failures=$((failures + 1))
  else
    echo "ok   $name (exit $got)"
  fi
}

# stand_in BUILD NAME UNITS [STATUS]: a fuzz target that reports UNITS inputs run.
stand_in() {
  mkdir -p "$1/tests/fuzz"
  printf '#!/bin/sh\necho "stat::number_of_executed_units: %s" >&2\nexit %s\n' "$3" "${4:-0}" \
    >"$1/tests/fuzz/$2"
  chmod +x "$1/tests/fuzz/$2"
}

mkdir -p "$scratch/none/tests"
expect "no target built" 1 "$scratch/none"
expect "no build folder" 1 "$scratch/missing"

stand_in "$scratch/idle" fuzz_reader 0
expect "a target that ran no input" 1 "$scratch/idle"

stand_in "$scratch/silent" fuzz_reader ""
expect "a target that printed no statistics" 1 "$scratch/silent"

stand_in "$scratch/crash" fuzz_reader 1000 1
expect "a target that found a fault" 1 "$scratch/crash"

stand_in "$scratch/good" fuzz_reader 1000
stand_in "$scratch/good" fuzz_other 20
expect "targets that ran inputs" 0 "$scratch/good"

exit $((failures > 0))
