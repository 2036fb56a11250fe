#!/bin/sh
# Lays out an extraction-like directory holding a Unix symbolic link to a
# folder outside it (Wine shows it as a folder that is a reparse point), then
# runs the link test on it under Wine. Wine 8 shows a link to a file as a plain
# file and deletes what it points at, where Windows marks the link as a reparse
# point and deletes the link itself: no file link here.
# Usage: with-links.sh PREFIX TEST_EXE
set -e
prefix=$1
exe=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ext" "$work/outside/sub"
echo keep >"$work/outside/keep.txt"
echo deep >"$work/outside/sub/deep.txt"
echo plain >"$work/ext/plain.txt"
ln -s "$work/outside" "$work/ext/dirlink"
# Drive Z: is the Linux root.
WENDLE_LINK_FIXTURE="Z:$(echo "$work" | tr / '\\')" "$here/../wine/wine-run.sh" "$prefix" "$exe" \
  --gtest_filter=Links.*
# What the links pointed at is still there, seen from Linux too.
test -f "$work/outside/keep.txt" && test -f "$work/outside/sub/deep.txt"
