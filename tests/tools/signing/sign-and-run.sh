#!/usr/bin/env bash
# Signs a generated launcher as a user would after building it, and checks that
# the signature verifies, that wendlegen still reads the payload, that the signed
# executable runs, and that the Java side reads the same remainder as before.
# Usage: sign-and-run.sh BIN_DIR RUNTIME_JAR READER_JAR JAVA WINE_RUN WINEPREFIX WORK
#   BIN_DIR holds wendlegen.exe and wendle.exe of the Windows build.
set -euo pipefail
bin=$1 runtime=$2 reader=$3 java=$4 winerun=$5 prefix=$6 work=$7

rm -rf "$work" && mkdir -p "$work/wendle/bin" "$work/app"
cd "$work"
cp "$bin/wendlegen.exe" "$bin/wendle.exe" "$runtime" wendle/bin/
printf 'data only the Java side reads: 8 + 3 bytes' > app/rest.bin
cat > app/signed.toml <<'TOML'
[application]
main_class = "com.example.Main"

[service]
name = "SignedSvc"

[files]
remainder = "rest.bin"
TOML

wine() { "$winerun" "$prefix" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# Build with the Windows wendlegen and no flag but the configuration.
wine wendle/bin/wendlegen.exe build app/signed.toml | tr -d '\r'
[ -f app/signed.exe ] || fail "wendlegen wrote no app/signed.exe"
mv app/signed.exe unsigned.exe

# A test certificate of our own, and the signature.
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=wendle signing test" >/dev/null 2>&1
osslsigncode sign -certs cert.pem -key key.pem -n "Signed service" -in unsigned.exe -out app/signed.exe >/dev/null
osslsigncode verify -CAfile cert.pem app/signed.exe > verify.txt 2>&1 || { cat verify.txt; fail "osslsigncode verify"; }
grep -q "Signature verification: ok" verify.txt || { cat verify.txt; fail "signature not verified"; }
[ "$(stat -c %s app/signed.exe)" -gt "$(stat -c %s unsigned.exe)" ] || fail "the signed file is not larger"

# wendlegen still reads the payload: the same listing, but for the file size and the signature.
wine wendle/bin/wendlegen.exe inspect unsigned.exe | tr -d '\r' | sed 1d > unsigned.txt
wine wendle/bin/wendlegen.exe inspect app/signed.exe | tr -d '\r' | sed 1d > signed.txt
grep -q '^certificate table (signature): [1-9][0-9]* bytes$' signed.txt || { cat signed.txt; fail "no certificate table"; }
grep -v '^certificate table' signed.txt | diff unsigned.txt - || fail "the payload reads differently after signing"
grep -q '^remainder: 42 bytes$' signed.txt || fail "remainder size"

# The signed executable runs and reads its payload (the usage line comes after the payload is read).
usage=$(wine app/signed.exe '/?' | tr -d '\r') || fail "signed.exe /? exited $?"
case "$usage" in
  "Usage: signed.exe /install"*) ;;
  *) fail "signed.exe /? printed: $usage" ;;
esac

# The Java side reads the same remainder from both files.
size=$(stat -c %s unsigned.exe)
position=$((size - 42))
for f in unsigned.exe app/signed.exe; do
  "$java" -cp "$reader:$runtime" -Dwendle.moduleName="$f" -Dwendle.unextractedPosition=$position \
    ReadRemainder "$f.remainder"
  cmp "$f.remainder" app/rest.bin || fail "the remainder of $f differs"
done
echo "signed, verified, inspected, run; the remainder is unchanged"
