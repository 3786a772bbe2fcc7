#!/usr/bin/env bash
# The Windows game plays from a folder: every DLL its .exe imports must be one of Windows' own.
# Each NAME after the program is a function it must import, or with "export:" a symbol it must
# export (what Windows or a driver looks for in it).
#   imports_test.sh OBJDUMP PROGRAM.exe [NAME | export:NAME ...]
set -euo pipefail
objdump=$1
program=$2
shift 2

# DLLs every Windows 10 and 11 has in System32.
allowed=(advapi32.dll comdlg32.dll gdi32.dll glu32.dll kernel32.dll msvcrt.dll ole32.dll
  opengl32.dll shell32.dll user32.dll winmm.dll xinput1_4.dll)

imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
if [ -z "$imports" ]; then
  echo "$program: no import table read" >&2
  exit 1
fi
status=0
for dll in $imports; do
  lower=$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')
  if [[ " ${allowed[*]} " == *" $lower "* ]]; then
    echo "imports $dll"
  else
    echo "imports $dll, which is not a DLL of Windows itself" >&2
    status=1
  fi
done
# objdump's tables: imported functions as "<address> <hint> <name>" under each DLL, exported
# symbols as "[ <ordinal>] <name>" in the export table.
table=$("$objdump" -p "$program")
# has VERB NAME LINE: whether the table holds a line matching LINE (a regular expression ending in
# NAME), said either way.
has() {
  if grep -Eq "$3\b" <<<"$table"; then
    echo "${1}s $2"
  else
    echo "$program does not $1 $2" >&2
    status=1
  fi
}
for name in "$@"; do
  case "$name" in
    export:*)
      has export "${name#export:}" "^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]+${name#export:}" ;;
    *) has import "$name" "^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+$name" ;;
  esac
done
exit $status
