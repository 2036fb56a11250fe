#!/usr/bin/env bash
# The Maven example, as a user builds it: examples/hello-maven copied out of the
# checkout and built with `mvn -B package` against the wendle artifacts of the local
# repository (`mvn -B install` at the root puts them there). Then, as run-hello.sh
# does for the CMake example:
#  1. the executable's payload (wendlegen inspect): the example's jar, commons-lang3
#     and wendle-runtime.jar;
#  2. /run under Wine with the stand-in Java runtime (build/mingw);
#  3. the example on the host's JVM through the launcher's JNI code.
# Also: a syntax error in wendle.toml fails the build with wendle.toml:LINE:COL, and
# -Dwendle.skip=true skips the goal. Exits non-zero when any of that does not hold.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-2}
fail() { echo "run-hello-maven: FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r examples/hello-maven "$work/hello-maven"
rm -rf "$work/hello-maven/target"
cd "$work/hello-maven"
echo "== mvn -B package (in a copy of examples/hello-maven)"
# Quiet: the example has no tests, and the run's last test summary stays that of the real ones.
mvn -B -ntp -q package
exe=$work/hello-maven/target/hello-maven.exe
[ -f "$exe" ] || fail "no target/hello-maven.exe"
# The checkout's copy, for a look afterwards.
mkdir -p "$root/examples/hello-maven/target" && cp "$exe" "$root/examples/hello-maven/target/"

# The wendlegen the plugin ran: the one of the local repository, made executable under target/.
wendlegen=$work/hello-maven/target/wendle/bin/wendlegen
echo "== wendlegen inspect target/hello-maven.exe"
listing=$("$wendlegen" inspect "$exe")
echo "$listing"
for jar in hello-maven-1.0.jar commons-lang3-3.17.0.jar wendle-runtime.jar; do
  grep -q "$jar" <<<"$listing" || fail "the executable does not embed $jar"
done

echo "== the windows-x86_64 wendlegen of the local repository, under Wine, writes the same bytes"
export WINEPREFIX="$root/build/mingw/wineprefix" WINEDEBUG=-all
wingen=$(ls "${MAVEN_REPOSITORY:-$HOME/.m2/repository}"/com/wendle/wendlegen/*/wendlegen-*-windows-x86_64.exe | tail -n 1)
# The plugin passes absolute paths: Wine's Z: drive is the root of the host's file system.
cat > "$work/wendlegen-wine" <<EOF
#!/bin/sh
for a; do shift; case \$a in /*) set -- "\$@" "Z:\$a" ;; *) set -- "\$@" "\$a" ;; esac; done
exec "$root/tests/wine/wine-run.sh" "$WINEPREFIX" "$wingen" "\$@"
EOF
chmod +x "$work/wendlegen-wine"
mvn -B -ntp -o -q package -Dwendle.wendlegen="$work/wendlegen-wine" -Dwendle.outputFile="$work/hello-maven-wine.exe"
cmp "$exe" "$work/hello-maven-wine.exe" || fail "the Windows wendlegen wrote other bytes than the Linux one"

echo "== a syntax error in wendle.toml fails the build with its place (offline: nothing new to fetch)"
cp src/main/wendle/wendle.toml "$work/wendle.toml.good"
printf '\n[service\n' >> src/main/wendle/wendle.toml
broken_line=$(wc -l < src/main/wendle/wendle.toml)
if mvn -B -ntp -o package > "$work/broken.log" 2>&1; then
  fail "the build with a broken wendle.toml succeeded"
fi
grep -E "^\[ERROR\] .*wendle\.toml:$broken_line:[0-9]+: " "$work/broken.log" || {
  cat "$work/broken.log"; fail "no [ERROR] line with wendle.toml:$broken_line:COL"; }
echo "== -Dwendle.skip=true skips the goal"
rm -f "$exe"
mvn -B -ntp -o -q package -Dwendle.skip=true
[ ! -e "$exe" ] || fail "-Dwendle.skip=true wrote the executable"
cp "$work/wendle.toml.good" src/main/wendle/wendle.toml
mvn -B -ntp -o -q package
cd "$root"
jre=build/mingw/hello-jre
if [ -f build/mingw/standins/jvm/jvm.dll ]; then
  mkdir -p "$jre/bin/server"
  cp build/mingw/standins/jvm/jvm.dll "$jre/bin/server/jvm.dll"
  if [ -f build/mingw/standins/java/java.exe ]; then
    cp build/mingw/standins/java/java.exe "$jre/bin/java.exe"
    echo 'openjdk version "17.0.9" 2023-10-17' > "$jre/bin/java.cfg"
  fi
  echo "== hello-maven.exe /run under Wine, with the stand-in runtime"
  out=$(WENDLE_JAVA_HOME="Z:$(realpath "$jre" | tr / '\\')" WENDLE_STANDIN_JVM=echo \
        tests/wine/wine-run.sh "$WINEPREFIX" "$exe" /run from-wine 2>&1) || fail "/run under Wine: $out"
  echo "$out"
  grep -qE 'HelloMaven|hello-maven-1\.0\.jar' <<<"$out" || fail "the stand-in VM was not handed the example"
else
  fail "no stand-in jvm.dll: build the mingw preset first"
fi

libjvm=$(ls /usr/lib/jvm/java-17-openjdk-*/lib/server/libjvm.so 2>/dev/null | head -n 1 || true)
if [ -z "$libjvm" ]; then
  echo "== no OpenJDK 17 libjvm.so under /usr/lib/jvm: the host run is left out"
  exit 0
fi
cmake --build --preset native --target wendle-jni-run -j"$jobs" >/dev/null
echo "== the example on $libjvm, through the launcher's JNI code"
extracted=$work/extracted
"$wendlegen" inspect "$exe" --extract "$extracted" >/dev/null
classpath=$(ls "$extracted"/files/*.jar | paste -sd:)
out=$(build/native/bin/wendle-jni-run "$exe" "$libjvm" "$classpath" from-the-host 2>&1) || fail "host run: $out"
echo "$out"
grep -q 'Hello from wendle and Maven, From-the-host and World' <<<"$out" || fail "no greeting from the example"
