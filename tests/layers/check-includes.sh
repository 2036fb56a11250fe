#!/bin/sh
# Checks the rooms of src/ against their order: an include may name its own
# room, a room below it, or one of the pairs of equal rooms listed below (in
# that direction only). Portable code (directly in a room) includes no Win32
# header and nothing from a win/ folder. Prints every offending line; exit 1
# when there is one.
#
#   base  <-  fs  <-  payload  <-  jvm_discovery, windows, instance, service  <-  launcher
#
# Equal rooms: the runtime search hands the chosen runtime to the launch
# (jvm_discovery -> windows), and the launch takes the single-instance
# semaphore's name (windows -> instance).
src=${1:-$(dirname "$0")/../../src}
find "$src" -name '*.h' -o -name '*.cpp' | sort | while read -r file; do
  rel=${file#"$src"/}
  printf '%s\n' "$rel"
  cat "$file"
done | awk '
  function level(room) {
    if (room == "base") return 0
    if (room == "fs") return 1
    if (room == "payload") return 2
    if (room == "jvm_discovery" || room == "windows" || room == "instance" || room == "service") return 3
    if (room == "launcher") return 4
    return -1
  }
  BEGIN {
    allowed["jvm_discovery windows"] = 1
    allowed["windows instance"] = 1
    bad = 0
  }
  /^[a-z_]+\/.*\.(h|cpp)$/ && !/#/ {
    file = $0
    split(file, parts, "/")
    room = parts[1]
    portable = (parts[3] == "")
    if (level(room) < 0) { print file ": not in a known room"; bad = 1 }
    next
  }
  /^#include/ {
    line = $0
    if (portable && (line ~ /<windows\.h>/ || line ~ /"[a-z_]+\/win\//)) {
      print file ": portable code includes Win32 code: " line; bad = 1
    }
    if (line !~ /^#include "[a-z_]+\//) next
    target = line
    sub(/^#include "/, "", target)
    sub(/\/.*/, "", target)
    if (level(target) < 0 || target == room) next
    if (level(target) < level(room) || ((room " " target) in allowed)) next
    print file ": " room " may not include " target ": " line
    bad = 1
  }
  END { exit bad }
'
