#!/usr/bin/env bash
# Configures, builds and runs every test: the host build (plain and with
# ASan/UBSan) and the Windows build under Wine. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

status=0
for preset in native native-asan; do
  cmake --preset "$preset" -DWENDLE_WERROR=$werror >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs" --timeout 600 || status=1
done

# Every fuzz target for a short run (clang, ASan, UBSan): a finding fails the run.
bash tests/fuzz/run.sh "${FUZZ_SECONDS:-20}" || status=1

cmake --preset mingw -DWENDLE_WERROR=$werror >/dev/null
cmake --build --preset mingw -j"$jobs"
# One resident wineserver for the whole run: every test is its own Wine process.
export WINEPREFIX="$PWD/build/mingw/wineprefix" WINEDEBUG=-all
wineserver -w            # the server of the build's test discovery, if still there
wineserver -p || true    # without it every test pays for a fresh server
# Start Wine's own background processes now, detached from any test's output:
# started by a test they would keep its output pipe open and CTest waiting.
tests/wine/wine-run.sh "$WINEPREFIX" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# A Windows test that fails is run once more: under Wine a test process now and
# then fails to start (no output, 0.01 s) while other tests start theirs. Each
# retried test is named in ctest's output; a real fault fails both times.
ctest --preset mingw -j"$jobs" --timeout 600 --repeat until-pass:2 || status=1

# The Maven artifacts from the two trees built above (no second CMake build), with the
# runtime's and the plugin's unit tests and the plugin's integration tests (src/it),
# then the Maven example, built as a user builds it and run. A failed test fails the run.
maven_start=$(date +%s)
if mvn -B -ntp -Dwendle.cmake.skip=true install; then
  bash examples/run-hello-maven.sh || status=1
else
  status=1
fi
echo "run-all: the Maven part took $(( $(date +%s) - maven_start )) s"
exit $status
