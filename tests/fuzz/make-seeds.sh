#!/usr/bin/env bash
# Writes the committed seed corpora (tests/fuzz/corpus/<target>/): real
# payloads built by the host wendlegen onto a minimal PE stub (so that they fit
# the fuzzers' input length), the example's configuration, and sample texts.
#   tests/fuzz/make-seeds.sh [path/to/wendlegen]
set -euo pipefail
cd "$(dirname "$0")/../.."
gen=${1:-build/native/bin/wendlegen}
out=tests/fuzz/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/stub.exe" <<'PY'
import struct, sys
# DOS header (e_lfanew 0x40), PE signature, file header with one section and a
# 0xF0-byte optional header, and one section whose raw data ends at 0x400.
b = bytearray(0x400)
b[0:2] = b"MZ"
struct.pack_into("<I", b, 60, 0x40)
b[0x40:0x44] = b"PE\0\0"
struct.pack_into("<HH", b, 0x44, 0x8664, 1)
struct.pack_into("<H", b, 0x54, 0xF0)
struct.pack_into("<H", b, 0x58, 0x20B)
sh = 0x40 + 24 + 0xF0
b[sh:sh + 8] = b".text\0\0\0"
struct.pack_into("<II", b, sh + 16, 0x200, 0x200)
open(sys.argv[1], "wb").write(b)
PY
mkdir -p "$work/lib"
printf 'PK\003\004 app' >"$work/app.jar"
printf 'MZ native' >"$work/lib/n.dll"
printf 'rest of the payload' >"$work/rest.bin"
cat >"$work/seed.toml" <<'TOML'
[service]
name = "SeedService"
description = "Seed für Fuzzing §"
[application]
main_class = "com.example.Main"
arguments = ["a b", "c"]
[[files.embed]]
source = "app.jar"
[[files.embed]]
source = "lib/n.dll"
name = "lib/n.dll"
[files]
remainder = "rest.bin"
TOML
"$gen" build "$work/seed.toml" --stub "$work/stub.exe" -o "$work/seed.exe" >/dev/null
"$gen" build examples/hello/wendle.toml --stub "$work/stub.exe" -o "$work/hello.exe" >/dev/null 2>&1 || true

for t in config_block pe_header command_line command_words expansion embedded_names version_rules option_lines \
         toml_config inspect child_command_line; do
  rm -rf "$out/fuzz_$t"
  mkdir -p "$out/fuzz_$t"
done
for exe in "$work"/seed.exe "$work"/hello.exe; do
  [ -f "$exe" ] || continue
  n=$(basename "$exe" .exe)
  cp "$exe" "$out/fuzz_inspect/$n"
  cp "$exe" "$out/fuzz_pe_header/$n"
  tail -c +1025 "$exe" >"$out/fuzz_config_block/$n"   # the payload from its first byte
done
cp "$work/seed.toml" "$out/fuzz_toml_config/seed"
cp examples/hello/wendle.toml "$out/fuzz_toml_config/hello"
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE; }
i=0
for line in '"C:\Program Files\app\app.exe" /run -Dx="a b" '"'"'q r'"'"' tail' \
            'app.exe __sdx_restart' 'a.exe --run-redirect "x"y' '"unterminated \"x'; do
  utf16 "$line" >"$out/fuzz_command_line/$i"; i=$((i + 1))
done
i=0
for line in '"C:\a b\app.exe" /install MyService' 'app.exe -status' 'app /stop non-interactive Name x' \
            'x --uninstall'; do
  printf '%s' "$line" >"$out/fuzz_command_words/$i"; i=$((i + 1))
done
# Child command line: a count of host-argument texts, then UTF-16 texts
# separated by U+FFFF: executable path, service name, host texts, start parameters.
child() {
  printf "\\x$1"; shift
  local first=1
  for t in "$@"; do
    [ $first = 1 ] || printf '\xff\xff'
    first=0
    utf16 "$t"
  done
}
child 01 'C:\apps\o'"'"'brien\app.exe' "Bob's Svc" '-x "y z"' 'it'"'"'s' 'a"b' '' 'last' >"$out/fuzz_child_command_line/0"
child 00 'C:\Program Files\app.exe' 'Svc' 'both '"'"' and "' >"$out/fuzz_child_command_line/1"
# Expansion: limit byte, flag byte, a narrow text up to 0xFF, then the wide text.
printf '\x40\x01%%WENDLE_EXEDIR%%lib;%%PATH%%\xff' >"$out/fuzz_expansion/0"
utf16 '${launcher:sys.launcherDirectory}x %A% %WENDLE_TEMPDIR%' >>"$out/fuzz_expansion/0"
printf '\x02\x00${launcher:sys.tempDir}\xff' >"$out/fuzz_expansion/1"
utf16 '%%%WENDLE_JVM_HOME%%%' >>"$out/fuzz_expansion/1"
i=0
for name in 'a.jar' 'lib\b.dll' 'lib\..\x' 'COM1.txt' $'lib\\\x95\x5c.jar'; do
  printf '%s' "$name" >"$out/fuzz_embedded_names/$i"; i=$((i + 1))
done
# Version rules: flag byte, minimum, 0xFF, maximum, 0xFF, the version.
printf '\x001.8\xff17.0.2\xff1.8.0_66-b17' >"$out/fuzz_version_rules/0"
printf '\x019-ea\xff\xff21+35-beta' >"$out/fuzz_version_rules/1"
# Option lines: the options file a.vmoptions up to 0xFF, then one wide line.
printf -- '-Xmx256m\n-include-options b.vmoptions\n-classpath/a lib\\x.jar\n# c\n-Dp=%%WENDLE_EXEDIR%%\xff' \
  >"$out/fuzz_option_lines/0"
utf16 '-classpath/p %HOME%\a.jar' >>"$out/fuzz_option_lines/0"
echo "seeds written to $out"
