#!/bin/sh
# The Windows program is a PE32 image for Intel 80386 that imports nothing
# but DLLs every Windows has: a statically linked C++ runtime.
#   check_pe_imports.sh <objdump> <angles.exe>
set -eu
objdump=$1
image=$2
headers=$("$objdump" -p "$image")
echo "$headers" | grep -q '^Magic[[:space:]]*010b[[:space:]]*(PE32)' || { echo "not PE32"; exit 1; }
"$objdump" -f "$image" | grep -q 'architecture: i386' || { echo "not i386"; exit 1; }
echo "$headers" | grep -q 'Subsystem.*(Windows CUI)' || { echo "not a console program"; exit 1; }
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
echo "imports:" $dlls
for dll in $dlls; do
  case "$dll" in
    kernel32.dll|msvcrt.dll) ;;
    *) echo "unexpected DLL: $dll"; exit 1 ;;
  esac
done
