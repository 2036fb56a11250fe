#!/usr/bin/env bash
# wendlegen.exe with a configuration in a folder whose name holds characters of no
# single code page, under the user locales of code pages 1252 and 932: it builds,
# replaces its earlier output, and reads it back.
# Usage: unicode-paths.sh BIN_DIR WINE_RUN WINEPREFIX WORK
set -euo pipefail
bin=$1 winerun=$2 prefix=$3 work=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
dir="Über 日本 ☃"
rm -rf "$work" && mkdir -p "$work/$dir"
cd "$work"
cp "$bin/wendlegen.exe" "$bin/wendle.exe" .
printf 'runtime stand-in' > "$dir/wendle-runtime.jar"
printf 'données' > "$dir/Données.txt"
printf 'PK application stand-in' > "$dir/app.jar"
cat > "$dir/app.toml" <<'TOML'
[application]
main_class = "com.example.Main"
[service]
name = "UnicodePaths"
[files]
embed_runtime = false
[[files.embed]]
source = "wendle-runtime.jar"
[[files.embed]]
source = "app.jar"
[[files.embed]]
source = "Données.txt"
name = "data.txt"
TOML
for locale in C.UTF-8 ja_JP.UTF-8; do  # Wine: code pages 1252 and 932
  export LC_ALL=$locale
  out=$("$winerun" "$prefix" wendlegen.exe build "$dir/app.toml" 2>&1 | tr -d '\r') || fail "$locale: build: $out"
  # The stub beside wendlegen.exe, then the output.
  [ "$(grep -v '^stub: .*\\wendle\.exe$' <<<"$out")" = "wrote $dir\\app.exe" ] || fail "$locale: build printed: $out"
  [ -f "$dir/app.exe" ] || fail "$locale: no $dir/app.exe"
  listing=$("$winerun" "$prefix" wendlegen.exe inspect "$dir/app.exe" | tr -d '\r') || fail "$locale: inspect"
  grep -Eq '^  data\.txt +8 bytes$' <<<"$listing" || fail "$locale: listing: $listing"
  # Built again over the earlier output: replaced, never left missing.
  "$winerun" "$prefix" wendlegen.exe build "$dir/app.toml" -o "$dir/app.exe" >/dev/null || fail "$locale: rebuild"
  [ "$(ls "$dir" | grep -c '^app\.exe')" = 1 ] || fail "$locale: rebuild left $(ls "$dir")"
done
echo "built and read back under $dir"
