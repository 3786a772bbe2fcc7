#!/usr/bin/env bash
# The Windows game plays from a folder: every DLL its .exe imports must be one of Windows' own.
#   imports_test.sh OBJDUMP PROGRAM.exe
set -euo pipefail
objdump=$1
program=$2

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
exit $status
