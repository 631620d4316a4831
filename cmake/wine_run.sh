#!/bin/sh
# wine_run.sh PREFIX PROGRAM [ARGUMENTS...]
# Runs a Windows program under wine in the wine prefix PREFIX, quietly. The first call creates
# the prefix (that takes a while); calls that arrive meanwhile wait for it.
set -e
prefix=$1
shift
WINEPREFIX=$prefix
WINEDEBUG=${WINEDEBUG:--all}
# No window system: wine must not try to open displays or ask to install Mono and Gecko.
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
DISPLAY=
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES DISPLAY
if [ ! -f "$prefix/.initialised" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/.initialised" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
      : >"$prefix/.initialised"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
