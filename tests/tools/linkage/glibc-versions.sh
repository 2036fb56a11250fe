#!/usr/bin/env bash
# Usage: glibc-versions.sh BINARY MAX_VERSION
# Fails when BINARY needs a glibc newer than MAX_VERSION: the highest GLIBC_ symbol
# version it imports (a static binary imports none), and that it runs at all.
set -euo pipefail
bin=$1 max=$2
needed=$(objdump -p "$bin" | awk '$1 == "NEEDED" { print $2 }')
highest=$( (objdump -T "$bin" 2>/dev/null || true) | { grep -o 'GLIBC_[0-9.]*' || true; } | sed 's/GLIBC_//' | sort -V | tail -n 1)
echo "$bin: libraries needed: ${needed:-none}; highest GLIBC_ version: ${highest:-none}"
if [ -n "$highest" ] && [ "$(printf '%s\n%s\n' "$highest" "$max" | sort -V | tail -n 1)" != "$max" ]; then
  echo "FAIL: needs GLIBC_$highest, newer than $max"
  exit 1
fi
"$bin" --version
