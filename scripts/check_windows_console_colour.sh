#!/usr/bin/env bash
# check_windows_console_colour.sh [BUILD_DIR]
#
# Runs the Windows executables of BUILD_DIR (default build/windows) under wine inside tmux,
# where standard output is a console, and checks the console colour path as a person would
# see it: the colours on the captured screen (tmux capture-pane -e). TERM is removed from the
# programs' environment, so the runner falls back to the console's text attributes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
wine_run=$root/cmake/wine_run.sh
prefix=$build/wine-prefix
for program in credential_config_tests fixture_suite; do
  if [ ! -f "$build/bin/$program.exe" ]; then
    echo "missing $build/bin/$program.exe: build the windows preset first" >&2
    exit 2
  fi
done
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 2; }

socket=windows-colour-$$
work=$(mktemp -d)
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A server of our own whose panes stay after their program ends, so that nothing is lost.
tmux -L "$socket" -f /dev/null new-session -d -s keep -x 200 -y 50
tmux -L "$socket" set-option -g remain-on-exit on

esc=$'\e'
failures=0
count=0

# screen NAME PROGRAM ARGUMENTS...: runs the program under wine in a fresh window, in the build
# directory, and leaves its screen, escapes included, in $work/NAME.screen.
screen() {
  local name=$1
  shift
  local command
  command=$(printf '%q ' env -u TERM "$wine_run" "$prefix" "$@")
  tmux -L "$socket" new-window -d -t keep -n "$name" -c "$build" "$command"
  local waited=0
  while [ "$(tmux -L "$socket" display-message -p -t "keep:$name" '#{pane_dead}')" != 1 ]; do
    sleep 0.5
    waited=$((waited + 1))
    if [ $waited -gt 600 ]; then
      echo "$name: still running after 300 s" >&2
      exit 1
    fi
  done
  tmux -L "$socket" capture-pane -p -e -J -S - -t "keep:$name" >"$work/$name.screen"
}

expect() { # expect NAME DESCRIPTION TEXT: the screen of NAME shows TEXT
  count=$((count + 1))
  if grep -qF -- "$3" "$work/$1.screen"; then
    echo "ok: $2"
  else
    echo "FAILED: $2"
    echo "  wanted: $(printf '%s' "$3" | cat -v)"
    echo "  screen:"
    cat -v "$work/$1.screen" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

expect_plain() { # expect_plain NAME DESCRIPTION TEXT: TEXT is on the screen and no colour is
  count=$((count + 1))
  if grep -qF -- "$3" "$work/$1.screen" && ! grep -q "${esc}\[3[0-7]m" "$work/$1.screen"; then
    echo "ok: $2"
  else
    echo "FAILED: $2"
    cat -v "$work/$1.screen" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

# auto: the console-mode query succeeds for a console, so colour is on.
screen auto bin/credential_config_tests.exe --color auto --test-threads 1
expect auto "auto colours a case's ok green" \
  "test credential_config_tests_fallback_roundtrip ... ${esc}[32mok"
expect auto "auto colours the summary's ok green and resets right after it" \
  "test result: ${esc}[32mok${esc}[39m. 4 passed; 0 failed"

# always: red for failures, yellow for ignored cases, the default colour after each word.
screen always bin/fixture_suite.exe --color always --test-threads 1 --exact fails_assert ignored
expect always "always colours FAILED red" "test fails_assert ... ${esc}[31mFAILED"
expect always "always colours ignored yellow" "test ignored ... ${esc}[33mignored"
expect always "the failure summary word is red and reset after it" \
  "test result: ${esc}[31mFAILED${esc}[39m. 0 passed; 1 failed; 1 ignored"

# never: plain words on the console.
screen never bin/credential_config_tests.exe --color never --test-threads 1
expect_plain never "never writes no colour" "test result: ok. 4 passed"

# always into a file: the console calls fail silently and the file has the plain words.
screen redirected cmd /c \
  "bin\\credential_config_tests.exe --color always --test-threads 1 > redirected.txt"
count=$((count + 1))
if grep -qx "test result: ok. 4 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in [0-9.]*s" \
  "$build/redirected.txt" && ! grep -q "$esc" "$build/redirected.txt"; then
  echo "ok: always into a file writes the plain words"
else
  echo "FAILED: always into a file writes the plain words"
  cat -v "$build/redirected.txt" | sed 's/^/    /'
  failures=$((failures + 1))
fi
rm -f "$build/redirected.txt"

echo "$((count - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
