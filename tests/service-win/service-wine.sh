#!/bin/sh
# Runs a service test under Wine in a prefix of its own. Services started by
# Wine's Service Control Manager get the environment that the manager read
# from the registry when its session began, so the prefix carries
# WENDLE_LOG=yes in HKCU\Environment: every service host and child then writes
# its diagnostic log (in the user's temporary folder). The prefix is set up
# once, then its session is ended so the next one starts with that variable.
# With WENDLE_SERVICE_LOG=no the prefix is set up without it: nothing logs.
# Usage: service-wine.sh PREFIX PROGRAM [ARGS...]
prefix=$1
shift
here=$(dirname "$0")
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$prefix/.wendle-service-ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/.wendle-service-ready" ]; then
      if [ "${WENDLE_SERVICE_LOG:-yes}" = no ]; then
        "$here/../wine/wine-run.sh" "$prefix" cmd /c exit 0 </dev/null >/dev/null 2>&1
      else
        "$here/../wine/wine-run.sh" "$prefix" reg add 'HKCU\Environment' /v WENDLE_LOG /t REG_SZ /d yes /f \
          </dev/null >/dev/null 2>&1
      fi
      wineserver -w
      touch "$prefix/.wendle-service-ready"
    fi
  ) 9>"$prefix.service.lock"
fi
# A test that needs the session started under its own locale asks for a fresh one.
if [ -n "$WENDLE_FRESH_SESSION" ]; then
  wineserver -k 2>/dev/null
  wineserver -w
fi
# Wine's background processes of a new session start here, detached from the
# test's output (they would keep CTest waiting on its pipe otherwise).
wine cmd /c exit 0 </dev/null >/dev/null 2>&1
if [ -z "$WENDLE_FRESH_SESSION" ]; then
  exec wine "$@"
fi
# ... and ends it again, so the tests after it get a session of the usual locale.
wine "$@"
rc=$?
wineserver -k 2>/dev/null
wineserver -w
exit $rc
