#!/usr/bin/env bash
# The layers' boundary: every binding and every program includes the public
# headers (include/) and files of its own folder, nothing else under src/.
# And no library's public or interface include path names src/.
#   check_layers.sh SOURCE_DIR
set -euo pipefail
root=$1
status=0
# A program's or a binding's folder: src/bindings/NAME, src/app/PROGRAM.
folders=$(find "$root/src/bindings" -mindepth 1 -maxdepth 1 -type d
          find "$root/src/app" -mindepth 1 -maxdepth 1 -type d ! -name platform)
for folder in $folders; do
  while IFS= read -r -d '' file; do
    dir=$(dirname "$file")
    while IFS= read -r header; do
      # Found as the compiler finds a quoted include: beside the file, in its
      # folder's root, or among the public headers.
      if [ -f "$dir/$header" ] || [ -f "$folder/$header" ] || [ -f "$root/include/$header" ]; then
        continue
      fi
      echo "${file#"$root"/}: includes \"$header\", which is neither public nor its own" >&2
      status=1
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0)
done
# src/ on a public path: any target_include_directories(... PUBLIC|INTERFACE
# ...) block that names src.
while IFS= read -r -d '' list; do
  if awk '
      /target_include_directories\(/ { inside = 1; scope = "" }
      inside && /(PUBLIC|INTERFACE)/ { scope = "public" }
      inside && /PRIVATE/ { scope = "private" }
      inside && scope == "public" && /PROJECT_SOURCE_DIR}\/src/ { found = 1 }
      inside && /\)/ { inside = 0 }
      END { exit found ? 0 : 1 }' "$list"; then
    echo "${list#"$root"/}: puts src/ on a public include path" >&2
    status=1
  fi
done < <(find "$root/src" "$root/CMakeLists.txt" -name CMakeLists.txt -print0)
[ "$status" -eq 0 ] && echo "layers: every program and binding on public headers"
exit "$status"
