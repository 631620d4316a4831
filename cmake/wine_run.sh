#!/bin/sh
# wine_run.sh PREFIX PROGRAM [ARGUMENTS...]
# Runs a Windows program under wine, quietly, in the wine prefix PREFIX (a directory of the
# build, so that nothing outside it is touched). The first call creates the prefix, which takes
# a while; calls that arrive meanwhile wait for it.
set -e
# Wine wants an absolute prefix.
case $1 in
/*) prefix=$1 ;;
*) prefix=$PWD/$1 ;;
esac
shift
WINEPREFIX=$prefix
WINEDEBUG=${WINEDEBUG:--all}
# No window system, and no offer to install Mono or Gecko.
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
DISPLAY=
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES DISPLAY
mkdir -p "$prefix"
(
  flock 9
  if [ ! -f "$prefix/.initialised" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 9>&-
    wineserver -w
    : >"$prefix/.initialised"
  fi
  # The wine server and the system processes that the first program starts would inherit that
  # program's standard streams, and CTest waits for every writer of a test's output to end:
  # start them here, away from the caller's streams, and keep them a few seconds after the
  # last program. A server that already runs makes this call fail at once.
  if wineserver -p10 </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$prefix.lock"
exec wine "$@"
