#!/usr/bin/env bash
# scripts/fuzz.sh fails when there is nothing to fuzz or a target ran nothing, passes targets
# that ran inputs, and runs every target it finds, each once. The targets here are stand-ins that print what a libFuzzer run prints.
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

# stand_in BUILD NAME UNITS [STATUS] [reads-input]: a fuzz target that reports UNITS inputs run
# and notes its NAME in BUILD/ran; with "reads-input" it first reads its standard input to the
# end, as a target that takes input there would.
stand_in() {
  mkdir -p "$1/tests/fuzz"
  {
    printf '#!/bin/sh\necho %s >>"%s/ran"\n' "$2" "$1"
    [ "${5:-}" = reads-input ] && printf 'cat >/dev/null\n'
    printf 'echo "stat::number_of_executed_units: %s" >&2\nexit %s\n' "$3" "${4:-0}"
  } >"$1/tests/fuzz/$2"
  chmod +x "$1/tests/fuzz/$2"
}

# expect_ran NAME BUILD TARGET...: wants exactly TARGET... to have run on BUILD, in that order.
expect_ran() {
  local name=$1 build=$2
  shift 2
  local want got
  want=$(printf '%s\n' "$@")
  got=$(cat "$build/ran" 2>/dev/null)
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: ran [$(echo $got)], expected [$(echo $want)]"
    failures=$((failures + 1))
  else
    echo "ok   $name (ran $(echo $got))"
  fi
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

# Every target found is run, each once: also after one that read the standard input (the list
# of targets must not be where it reads from) and after one that found a fault.
stand_in "$scratch/good" fuzz_reader 1000 0 reads-input
stand_in "$scratch/good" fuzz_other 20
stand_in "$scratch/good" fuzz_third 5
expect "targets that ran inputs" 0 "$scratch/good"
expect_ran "every target of a good build" "$scratch/good" fuzz_other fuzz_reader fuzz_third

stand_in "$scratch/fault_first" fuzz_a 1000 1
stand_in "$scratch/fault_first" fuzz_b 1000 0 reads-input
stand_in "$scratch/fault_first" fuzz_c 1000
expect "a fault in the first of three targets" 1 "$scratch/fault_first"
expect_ran "every target after a fault" "$scratch/fault_first" fuzz_a fuzz_b fuzz_c

exit $((failures > 0))
