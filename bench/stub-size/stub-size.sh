#!/usr/bin/env bash
# Size of the shipped launcher (stripped) against its budget, and what it is
# made of, from link maps:
#   1. the shipped build's map (<build>/launcher/wendle.map): our code appears
#      as one link-time optimised unit, the runtime libraries by member;
#   2. a build of the same sources and flags without link-time optimisation
#      (<build>/launcher-parts), whose map splits our code by source file.
# Usage: stub-size.sh MINGW_BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
budget=$((160 * 1024))
exe=$build/bin/wendle.exe
top=${TOP:-10}

size=$(stat -c %s "$exe")
echo "stub: $exe"
tenths=$((size * 10 / 1024))
printf 'stripped size: %d bytes (%d.%d KiB), budget %d bytes (160 KiB): %s\n' "$size" $((tenths / 10)) \
  $((tenths % 10)) "$budget" "$([ "$size" -le "$budget" ] && echo within || echo OVER)"
echo
echo "== sections"
x86_64-w64-mingw32-objdump -h "$exe" | awk '/^ +[0-9]+ /{print $2, $3}' |
  while read -r name hex; do printf '%10d  %s\n' $((16#$hex)) "$name"; done
echo
echo "== shipped link map ($build/launcher/wendle.map)"
awk -v top="$top" -f "$here/linkmap.awk" "$build/launcher/wendle.map"

echo
echo "== our code by source file (same flags, no link-time optimisation)"
parts=$build/launcher-parts
cache=$build/launcher/CMakeCache.txt
launcher_opt() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
cmake -S "$src" -B "$parts" -DWENDLE_LAUNCHER_ONLY=ON -DWENDLE_LAUNCHER_LTO=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64-win32.cmake" \
  -DCMAKE_BUILD_TYPE="$(launcher_opt CMAKE_BUILD_TYPE)" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(launcher_opt CMAKE_CXX_COMPILER_LAUNCHER)" >/dev/null
cmake --build "$parts" -j"${JOBS:-2}" --target wendle >/dev/null
printf 'stripped size without link-time optimisation: %d bytes\n' "$(stat -c %s "$parts/bin/wendle.exe")"
awk -v top="$top" -f "$here/linkmap.awk" "$parts/wendle.map"
