#!/usr/bin/env bash
# check_windows_interrupt.sh [BUILD_DIR]
#
# Presses Ctrl+C, as a person would, in the console of a Windows executable of BUILD_DIR
# (default build/windows) running under wine inside tmux, in the middle of a case that runs in a
# worker process: the run must end at once with what it has (the INTERRUPTED line), with the
# status of a process that Ctrl+C ends, with its worker, and leave no report file behind.
# Not a CTest test: a program under wine has a console, and so console events, only in a
# terminal; one that sends itself the event reaches only its own process group.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
wine_run=$root/cmake/wine_run.sh
prefix=$build/wine-prefix
program=$build/bin/fixture_crash.exe
if [ ! -f "$program" ]; then
  echo "missing $program: build the windows preset first" >&2
  exit 2
fi
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 2; }

socket=windows-interrupt-$$
work=$(mktemp -d)
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/reports"

# The status is written by the shell in the pane, once the program has ended.
inner=$(printf '%q ' env -u TERM XML_OUTPUT_FILE="$work/reports/report.xml" \
  TEST_RUNNER_TIMELINE="$work/reports/timeline.svg" "$wine_run" "$prefix" "$program" \
  --test-threads 1 --exact slow_passes)
tmux -L "$socket" -f /dev/null new-session -d -s run -x 120 -y 30 \
  "$inner >$(printf %q "$work/out") 2>$(printf %q "$work/err"); echo \$? >$(printf %q "$work/status"); sleep 600"

# The case sleeps ten seconds: wait until the run is under way (its report file exists).
waited=0
until [ -n "$(ls -A "$work/reports")" ] && grep -q "test slow_passes" "$work/out" 2>/dev/null; do
  sleep 0.2
  waited=$((waited + 1))
  if [ $waited -gt 300 ]; then
    echo "FAILED: the run did not start within 60 s" >&2
    exit 1
  fi
done
sleep 1
tmux -L "$socket" send-keys -t run C-c
waited=0
until [ -f "$work/status" ]; do
  sleep 0.2
  waited=$((waited + 1))
  if [ $waited -gt 40 ]; then
    echo "FAILED: still running 8 s after Ctrl+C" >&2
    exit 1
  fi
done

failures=0
check() { # check DESCRIPTION CONDITION...
  local description=$1
  shift
  if "$@"; then
    echo "ok: $description"
  else
    echo "FAILED: $description"
    failures=$((failures + 1))
  fi
}
# 0xC000013A, of which wine passes on the low byte.
check "ends with the status of a process that Ctrl+C ends" [ "$(cat "$work/status")" = 58 ]
check "the report says what the run has" grep -q "^test result: INTERRUPTED\. 0 passed; 0 failed; .* 1 did not finish; interrupted after" "$work/out"
check "no report file is left, whole or in part" [ -z "$(ls -A "$work/reports")" ]
check "nothing on standard error" [ ! -s "$work/err" ]
# The worker ends with the host; wine takes a moment to let its process go. Under wine the
# worker shows by its Windows path (Z:\...\fixture_crash.exe), the host by the one it was given.
no_worker_left() {
  for _ in $(seq 50); do
    ps -eo args= | awk '$1 ~ /[\\\/]fixture_crash\.exe$/ { found = 1 } END { exit !found }' ||
      return 0
    sleep 0.1
  done
  ps -eo pid=,args= | awk '$2 ~ /[\\\/]fixture_crash\.exe$/' 
  return 1
}
check "the worker has ended too" no_worker_left
if [ $failures -gt 0 ]; then
  echo "output:"; sed 's/^/    /' "$work/out"
  echo "errors:"; sed 's/^/    /' "$work/err"
fi
echo "$((5 - failures)) passed, $failures failed"
[ $failures -eq 0 ]
