#!/bin/sh
# What the shared library of the C interface shows the loader: every function
# of angles/angles.h, and no other symbol (nothing of the C++ library or of
# the C++ runtime linked into it); on ELF also its SONAME.
#   check_shared_symbols.sh elf <readelf> <libangles_c.so> <angles.h> <SONAME>
#   check_shared_symbols.sh pe  <objdump> <angles_c.dll> <angles.h>
set -eu
format=$1
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/angles-symbols.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# A list of lines as one line of words.
words() { printf '%s\n' "$1" | paste -sd ' ' -; }

case "$format" in
  elf)
    readelf=$1 library=$2 header=$3 soname=$4
    # Defined dynamic symbols that another image can bind to (global, weak
    # or unique; readelf reads every target's ELF), names only, version
    # suffixes dropped: "Num: Value Size Type Bind Vis Ndx Name".
    "$readelf" --dyn-syms -W "$library" |
      awk '$1 ~ /^[0-9]+:$/ && NF >= 8 && $7 != "UND" && $5 != "LOCAL" { print $8 }' |
      sed 's/@.*//' | sort -u >"$scratch/exported"
    said=$("$readelf" -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    if [ "$said" != "$soname" ]; then
      echo "SONAME is '$said', not $soname" >&2
      exit 1
    fi
    echo "SONAME $said"
    ;;
  pe)
    objdump=$1 library=$2 header=$3
    # The export table's name table: "[ordinal] name" lines.
    "$objdump" -p "$library" >"$scratch/headers"
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$scratch/headers" |
      sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort -u >"$scratch/exported"
    # A DLL that needs no C++ runtime DLL: system DLLs only.
    dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$scratch/headers" | tr '[:upper:]' '[:lower:]' | sort -u)
    echo "imports: $(words "$dlls")"
    for dll in $dlls; do
      case "$dll" in
        kernel32.dll | msvcrt.dll) ;;
        *) echo "unexpected DLL: $dll" >&2; exit 1 ;;
      esac
    done
    ;;
  *)
    echo "unknown format $format" >&2
    exit 2
    ;;
esac

# The functions the header declares: "ANGLES_C_API type angles_name(".
sed -n 's/^ANGLES_C_API[^(]*[ *]\(angles_[a-z_]*\)(.*/\1/p' "$header" | sort -u >"$scratch/declared"
[ -s "$scratch/declared" ] || { echo "no functions found in $header" >&2; exit 1; }

status=0
unexpected=$(grep -v '^angles_' "$scratch/exported" || true)
if [ -n "$unexpected" ]; then
  echo "exported but not angles_*: $(words "$unexpected")" >&2
  status=1
fi
missing=$(comm -23 "$scratch/declared" "$scratch/exported")
if [ -n "$missing" ]; then
  echo "declared in $(basename "$header") but not exported: $(words "$missing")" >&2
  status=1
fi
extra=$(comm -13 "$scratch/declared" "$scratch/exported")
if [ -n "$extra" ]; then
  echo "exported but not declared in $(basename "$header"): $(words "$extra")" >&2
  status=1
fi
[ "$status" = 0 ] && echo "exports: $(words "$(cat "$scratch/exported")")"
exit "$status"
