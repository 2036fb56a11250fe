#!/bin/sh
# Runs a Windows benchmark under Wine with the program, its children and the
# wine server on one CPU. A start under Wine is hundreds of round trips to the
# server; when the two sides sit on different CPUs each trip may wait for an
# idle CPU to wake, and start times jump between two modes (8 or 50 ms for an
# empty program on the machine of bench/README.md). On one CPU they do not.
#
# Usage: one-cpu.sh PREFIX PROGRAM [ARGS...]. The CPU is WENDLE_BENCH_CPU
# (default 0). The prefix's wine server is stopped first and at the end, so do
# not run it beside tests in the same prefix. Without taskset the program runs
# as it is.
prefix=$1
shift
here=$(dirname "$0")
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}"
if ! command -v taskset >/dev/null 2>&1; then
  exec "$here/../tests/wine/wine-run.sh" "$prefix" "$@"
fi
cpu=${WENDLE_BENCH_CPU:-0}
"$here/../tests/wine/wine-run.sh" "$prefix" cmd /c exit 0 </dev/null >/dev/null 2>&1
wineserver -k >/dev/null 2>&1
wineserver -w
taskset -c "$cpu" wineserver -p </dev/null >/dev/null 2>&1
# Wine's background processes, started now and detached from the output.
taskset -c "$cpu" wine cmd /c exit 0 </dev/null >/dev/null 2>&1
taskset -c "$cpu" wine "$@"
status=$?
wineserver -k >/dev/null 2>&1
wineserver -w
exit $status
