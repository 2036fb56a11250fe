#!/usr/bin/env bash
# Counts the requests that one start of the empty program and one warm start of
# the launcher (logging off, then on) make to the wine server. Under Wine most
# of a start's time is spent in these round trips, and unlike a timing the
# count does not depend on the machine's load.
#
# Usage: bench/launch/requests.sh [BUILD_DIR]   (default build/mingw, built with
# the bench_launch_exe, bench_launch_empty, bench_launch_java and
# bench_launch_jvm targets). It stops any wineserver of the build's prefix and
# runs one of its own with request tracing (wineserver -d1), stopped at the end.
# Prints the request count of each process, the difference to the empty
# program, and the kinds of request that make the difference.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/mingw}
bin=$build/bin
jre=$build/bench/launch/jre
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all
log=$(mktemp)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -f "$log"' EXIT

tests/wine/wine-run.sh "$WINEPREFIX" cmd /c exit 0 </dev/null >/dev/null 2>&1
wineserver -k >/dev/null 2>&1 || true
wineserver -w
wineserver -p -d1 2>"$log" </dev/null >/dev/null
wine cmd /c exit 0 </dev/null >/dev/null 2>&1

prepared=$(wine "$bin/bench_launch_exe.exe" "$bin/wendle.exe" "$bin/bench_launch_empty.exe" "$jre" 0)
dir=$(sed -n 's/^prepared \(.*\)\\app\.exe .*/\1/p' <<<"$prepared" | tr -d '\r')
udir=$(winepath -u "$dir")
cp "$bin/bench_launch_empty.exe" "$udir/empty.exe"
cp "$udir/app.exe" "$udir/app-log.exe"
export WENDLE_BENCH_STAMP="$dir\\stamp.bin"
# Started through cmd, as a Windows parent: a process started from the shell
# has no new_process request to be found by. The temporary folder is the
# benchmark's own, as in bench_launch (Wine gives cmd the prefix's TMP): the
# stand-in runtime ends each start before the launcher removes its files.
start() { wine cmd /c "set TMP=$dir\\tmp&& set TEMP=$dir\\tmp&& $*" </dev/null >/dev/null 2>&1; }
# Fills the version cache, so that the traced starts are warm ones.
start "$dir\\app.exe" /run
mark=$(wc -l <"$log")
start "$dir\\empty.exe"
start "$dir\\app.exe" /run
WENDLE_LOG=yes start "$dir\\app-log.exe" /run
wineserver -k
wineserver -w
rm -rf "$udir"

# A process is found by the image path of its new_process request; its threads
# by the replies of init_first_thread/init_thread that carry its pid. A request
# is a line "TID: name( ... )"; its reply is "TID: name() = ...".
tail -n +"$((mark + 1))" "$log" | tr -d '\000' | awk '
  function image(line) {
    if (line ~ /imagepath=L"[^"]*\\empty\.exe"/) return "empty"
    if (line ~ /imagepath=L"[^"]*\\app\.exe"/) return "launcher"
    if (line ~ /imagepath=L"[^"]*\\app-log\.exe"/) return "launcher-log"
    return ""
  }
  match($0, /^[0-9a-f]+: new_process\(\) = 0 \{ info=[0-9a-f]+, pid=[0-9a-f]+/) {
    tid = substr($0, 1, 4)
    if (tid in pending) { split(substr($0, RSTART, RLENGTH), a, "pid="); proc[a[2]] = pending[tid]; delete pending[tid] }
    next
  }
  match($0, /^[0-9a-f]+: new_process\(/) { want = image($0); if (want != "") { tid = substr($0, 1, 4); pending[tid] = want }; next }
  match($0, /^[0-9a-f]+: init_(first_)?thread\(\) = 0 \{ pid=[0-9a-f]+/) {
    split(substr($0, RSTART, RLENGTH), a, "pid="); if (a[2] in proc) owner[substr($0, 1, 4)] = proc[a[2]]
    next
  }
  match($0, /^[0-9a-f]+: [a-z_]+\( /) {
    tid = substr($0, 1, 4)
    if (tid in owner) { split(substr($0, 7), a, "("); n[owner[tid]]++; kind[owner[tid] SUBSEP a[1]]++ }
  }
  END {
    printf "wine server requests of one start (warm version cache)\n"
    printf "%-14s %6d\n", "empty program", n["empty"]
    printf "%-14s %6d  (+%d)\n", "launcher", n["launcher"], n["launcher"] - n["empty"]
    printf "%-14s %6d  (+%d)\n", "launcher, log", n["launcher-log"], n["launcher-log"] - n["empty"]
    printf "\nrequests of the launcher beyond the empty program, by kind:\n"
    fflush()
    sort = "sort -k2 -nr"
    for (k in kind) {
      split(k, p, SUBSEP)
      if (p[1] == "launcher") { d = kind[k] - kind["empty" SUBSEP p[2]]; if (d != 0) printf "  %-28s %5d\n", p[2], d | sort }
    }
    close(sort)
  }'
