#!/usr/bin/env bash
# Installs the Windows build into a temporary prefix (cmake --install), copies the
# installed example as a user would, and builds it with the installed wendlegen.exe
# given nothing but the configuration; the result carries the example's jar and the
# runtime, and runs under Wine.
# Usage: installed-layout.sh BUILD_DIR WINE_RUN WINEPREFIX WORK
set -euo pipefail
build=$1 winerun=$2 prefix=$3 work=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
wine() { "$winerun" "$prefix" "$@"; }

rm -rf "$work" && mkdir -p "$work"
cd "$work"
cmake --install "$build" --prefix "$work/wendle" >install.log || { cat install.log; fail "cmake --install"; }
for f in bin/wendlegen.exe bin/wendle.exe share/wendle/wendle-runtime.jar share/doc/wendle/README.md \
         share/doc/wendle/getting-started.md share/doc/wendle/configuration.md \
         share/wendle/examples/hello/wendle.toml share/wendle/examples/hello/hello.jar; do
  [ -f "wendle/$f" ] || fail "the installed layout lacks $f"
done

cp -r wendle/share/wendle/examples/hello app
out=$(wine wendle/bin/wendlegen.exe build app/wendle.toml 2>&1 | tr -d '\r') || fail "wendlegen build: $out"
# The installed stub and runtime, found without flags and named, then the output.
stub=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$work/wendle/bin/wendle.exe" 2>/dev/null | tr -d '\r')
runtime=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$work/wendle/share/wendle/wendle-runtime.jar" 2>/dev/null |
          tr -d '\r')
[ "$out" = "stub: $stub"$'\n'"runtime: $runtime"$'\n''wrote app\wendle.exe' ] || fail "wendlegen printed: $out"

wine wendle/bin/wendlegen.exe inspect app/wendle.exe | tr -d '\r' > listing.txt
grep -Eq '^  hello\.jar +[0-9]+ bytes$' listing.txt || { cat listing.txt; fail "hello.jar is not embedded"; }
grep -Eq '^  wendle-runtime\.jar +[0-9]+ bytes$' listing.txt || { cat listing.txt; fail "the runtime is not embedded"; }
grep -Eq '^ +101  service\.name +"HelloService"$' listing.txt || { cat listing.txt; fail "service name"; }

usage=$(wine app/wendle.exe '/?' | tr -d '\r') || fail "wendle.exe /? exited $?"
case "$usage" in
  "Usage: wendle.exe /install"*) ;;
  *) fail "wendle.exe /? printed: $usage" ;;
esac
echo "installed, built from the installed layout, inspected, run"
