#!/usr/bin/env bash
# Runs the build steps of docs/getting-started.md as written, with the Windows
# wendlegen of an installed layout under Wine, and checks that what the guide says
# they print is what they print. Of the service steps, those that need no Java
# runtime run under Wine's service manager. The console run of the guide's
# executable, in a folder with blanks, uses the stand-in runtime of the build.
# Usage: run-guide.sh SOURCE_DIR BUILD_DIR WINE_RUN WINEPREFIX WORK
set -euo pipefail
src=$1 build=$2 winerun=$3 prefix=$4 work=$5
guide=$src/docs/getting-started.md
fail() { echo "FAIL: $*" >&2; exit 1; }
wine() { "$winerun" "$prefix" "$@"; }
wpath() { WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$1" 2>/dev/null; }
# The lines of the guide's fenced blocks of one kind, blocks separated by a line "--".
blocks() { awk -v kind="$1" '/^```/ { if (inside) { inside = 0; print "--" } else if ($0 == "```" kind) inside = 1; next } inside'  "$guide"; }
# The guide shows this exact line.
shows() { grep -qxF -- "$1" "$guide" || fail "the guide does not show: $1"; }

rm -rf "$work" && mkdir -p "$work/orders"
cd "$work"
cmake --install "$build" --prefix "$work/wendle" >install.log || { cat install.log; fail "cmake --install"; }
wendlegen() { wine "$work/wendle/bin/wendlegen.exe" "$@"; }

cd orders
printf 'PK\003\004 stand-in for the application jar' > orders.jar
blocks toml | awk '/^--$/ { exit } { print }' > wendle.toml
[ -s wendle.toml ] || fail "no configuration in the guide"

# Every wendlegen command of the guide's shell blocks, as written.
ran=0
while IFS= read -r line; do
  case "$line" in
    "wendlegen "*) ;;
    *) continue ;;
  esac
  read -r -a words <<<"${line#wendlegen }"
  wendlegen "${words[@]}" > out.txt 2> err.txt || { cat err.txt; fail "$line"; }
  tr -d '\r' < out.txt > out.clean
  [ ! -s err.txt ] || { cat err.txt; fail "$line printed a finding"; }
  case "${words[0]}" in
    build)
      # The stub and runtime of the installed layout, then what was written, as the guide shows it.
      [ "$(sed -n 1p out.clean)" = "stub: $(wpath "$work/wendle/bin/wendle.exe" | tr -d '\r')" ] ||
        { cat out.clean; fail "the stub used is not named"; }
      grep -qx 'runtime: .*\\share\\wendle\\wendle-runtime\.jar' out.clean || { cat out.clean; fail "the runtime used is not named"; }
      shows "$(tail -n 1 out.clean)"
      ;;
    inspect)
      grep -Eq '^  orders\.jar +[0-9]+ bytes$' out.clean || { cat out.clean; fail "orders.jar not listed"; }
      grep -Eq '^  wendle-runtime\.jar +[0-9]+ bytes$' out.clean || { cat out.clean; fail "runtime not listed"; }
      grep -qx 'embedded files: 2' out.clean || fail "not two embedded files"
      ;;
  esac
  ran=$((ran + 1))
done < <(blocks sh)
[ "$ran" -ge 2 ] || fail "found $ran wendlegen commands in the guide"
[ -f OrdersService.exe ] || fail "no OrdersService.exe"

# The error and the warning the guide shows, from the mistakes they describe.
sed 's|^main_class = "com.example.orders.Main"|main_class = "com/example/orders/Main"|' wendle.toml > mistake.toml
wendlegen build mistake.toml -o Mistake.exe 2> err.txt && fail "a file path as main class built"
shows "$(tr -d '\r' < err.txt | sed 's/^mistake\.toml/wendle.toml/')"
sed 's|^stdout_file = "${WENDLE_EXEDIR}|stdout_file = "${WENDLE_EXEDIRR}|' wendle.toml > mistake.toml
wendlegen build mistake.toml -o Mistake.exe 2> err.txt || fail "a warning stopped the build"
shows "$(tr -d '\r' < err.txt | sed 's/^mistake\.toml/wendle.toml/')"

# Signing as the guide shows it, with a certificate made here.
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=wendle guide test" >/dev/null 2>&1
cp cert.pem ca.pem
while IFS= read -r line; do
  case "$line" in
    "osslsigncode "*) read -r -a words <<<"${line#osslsigncode }"
                      osslsigncode "${words[@]//\"/}" >/dev/null || fail "$line" ;;
  esac
done < <(blocks sh)
[ -f OrdersService-signed.exe ] || fail "no signed executable"

# The guide's console run, from a folder with blanks, with the stand-in runtime as
# the bundled "jre": the option holding ${WENDLE_EXEDIR} stays one option, and main
# gets the first typed argument, the configured ones, then the rest, as the guide says.
home="$work/Program Files/Orders Service"
mkdir -p "$home/jre/bin/server"
cp OrdersService.exe "$home/"
cp "$build/standins/java/java.exe" "$home/jre/bin/"
cp "$build/standins/jvm/jvm.dll" "$home/jre/bin/server/"
printf 'openjdk version "17.0.9" 2023-10-17\n' > "$home/jre/bin/java.cfg"
WENDLE_STANDIN_JVM=echo wine "$home/OrdersService.exe" /run extra1 "two words" > run.txt 2>&1 ||
  { cat run.txt; fail "/run of the guide's example"; }
tr -d '\r' < run.txt > run.clean
winhome=$(wpath "$home" | tr -d '\r')
grep -qxF "VM option: -Dorders.home=$winhome\\" run.clean || { cat run.clean; fail "-Dorders.home is not one option"; }
sed -n 's/^main argument [0-9]*: //p' run.clean | tail -n 4 > args.txt
printf 'extra1\n--port\n8080\ntwo words\n' | diff - args.txt || { cat run.clean; fail "main's arguments"; }
grep -qF '`extra1`, `--port`, `8080`, `two words`' "$guide" || fail "the guide does not show the argument order"
# What the guide's logs step says of a console run: /run writes no output file, and a
# normal end leaves its extraction folder in the temporary directory.
[ ! -e "$home/orders-out.log" ] || fail "/run wrote orders-out.log"
grep -qF '`/run` leaves it in the console' "$guide" || fail "the guide does not say that /run does not redirect"
extracted=$(sed -n 's/^VM option: -Dwendle.tempDir=//p' run.clean)
case "$extracted" in *\\wdl*.tmp_dir*) ;; *) fail "extraction folder: $extracted" ;; esac
extracted=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -u "$extracted" 2>/dev/null)
[ -f "$extracted/orders.jar" ] || fail "the extraction folder is gone after a normal end: $extracted"
rm -rf "$extracted" "${extracted%_dir*}"
grep -qF '`wdlNNNN.tmp_dirSECONDS`' "$guide" || fail "the guide does not name the extraction folders"

# On the Windows side: the usage line, and the service commands that need no Java
# runtime (install, status of the stopped service, uninstall), as the guide shows them.
shows "$(wine OrdersService.exe '/?' | tr -d '\r')"
trap 'wine OrdersService.exe /uninstall >/dev/null 2>&1 || true' EXIT
shows "$(wine OrdersService.exe /install | tr -d '\r')"
rc=0
status=$(wine OrdersService.exe /status | tr -d '\r') || rc=$?
[ "$rc" = 3 ] && [ "$status" = "Not running." ] || fail "/status of the stopped service: $status (exit code $rc)"
grep -qF '("Not running.")' "$guide" || fail "the guide does not show the stopped status"
shows "$(wine OrdersService.exe /uninstall | tr -d '\r')"
trap - EXIT
echo "the guide's build steps print what it says"
