#!/usr/bin/env bash
# The main job on the bundled example: builds the Windows launcher, the
# generator and the Java runtime, generates HelloService.exe from
# examples/hello/wendle.toml and shows what the executable carries; then
#  1. runs it with /run under Wine (in the private prefix of the mingw build)
#     against a stand-in Java runtime whose jvm.dll prints the VM options and
#     main arguments it receives (no Windows Java exists here), then shows
#     with /diagnose what a service start of it would do, and
#  2. runs the example's Java side for real on the host's JVM (Debian's
#     OpenJDK 17) through the launcher's own JNI code, which prints "Hello".
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}

cmake --preset mingw >/dev/null
cmake --build --preset mingw --target wendle standin_jvm -j"$jobs"
have_java_standin=no
targets=$(cmake --build --preset mingw --target help)
if grep -q '\bstandin_java\b' <<<"$targets"; then
  cmake --build --preset mingw --target standin_java -j"$jobs"
  have_java_standin=yes
fi
cmake --preset native >/dev/null
cmake --build --preset native --target example-hello -j"$jobs"

exe=build/native/bin/HelloService.exe
echo "== wendlegen inspect $exe"
build/native/bin/wendlegen inspect "$exe"

export WINEPREFIX="$PWD/build/mingw/wineprefix" WINEDEBUG=-all
# A stand-in runtime: bin\java.exe reports a version, bin\server\jvm.dll records
# and ("echo") prints what the launcher hands it.
jre=build/mingw/hello-jre
mkdir -p "$jre/bin/server"
cp build/mingw/standins/jvm/jvm.dll "$jre/bin/server/jvm.dll"
if [ "$have_java_standin" = yes ]; then
  cp build/mingw/standins/java/java.exe "$jre/bin/java.exe"
  echo 'openjdk version "17.0.9" 2023-10-17' > "$jre/bin/java.cfg"
fi
export WENDLE_JAVA_HOME="Z:$(realpath "$jre" | tr / '\\')" WENDLE_STANDIN_JVM=echo

run() {
  echo "== HelloService.exe $*"
  local rc=0
  WENDLE_LOG=yes tests/wine/wine-run.sh "$WINEPREFIX" "$exe" "$@" || rc=$?
  echo "(exit code $rc)"
}
run /?
run /run from-wine
log=$(ls -t "$WINEPREFIX"/drive_c/users/*/Temp/sdx_nlog_*.log 2>/dev/null | head -n 1 || true)
if [ -n "$log" ]; then
  echo "== the runtime found, the VM options and the main arguments, from the diagnostic log ($log)"
  grep -aE 'JVM|jvm.dll|vmoption|param|calling main|launch done' "$log" || cat "$log"
fi
# What a service start would do, without starting the VM.
run /diagnose from-wine

libjvm=$(ls /usr/lib/jvm/java-17-openjdk-*/lib/server/libjvm.so 2>/dev/null | head -n 1 || true)
if [ -z "$libjvm" ]; then
  echo "== no OpenJDK 17 libjvm.so under /usr/lib/jvm: the host run is left out"
  exit 0
fi
cmake --build --preset native --target wendle-jni-run -j"$jobs"
echo "== the example's Java side on $libjvm, through the launcher's JNI code"
build/native/bin/wendle-jni-run "$exe" "$libjvm" \
  build/native/examples/hello/hello.jar:build/native/lib/wendle-runtime.jar from-the-host
