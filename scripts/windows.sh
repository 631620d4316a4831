#!/usr/bin/env bash
# windows.sh [CTEST ARGUMENTS...]
#
# Builds the Windows x86-64 executables with mingw-w64 (preset `windows`, build/windows),
# runs every unit and end-to-end test under wine, then checks the console colours and Ctrl+C
# inside tmux.
# Needs the Debian packages g++-mingw-w64-x86-64-posix, googletest, wine, wine64 and tmux.
# Wine keeps its state in build/windows/wine-prefix; the first run creates it (a minute or so).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

missing=()
for tool in x86_64-w64-mingw32-g++-posix wine wineserver tmux flock cmake ninja; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=("/usr/src/googletest (package googletest)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "windows.sh: missing ${missing[*]}" >&2
  echo "install: apt-get install g++-mingw-w64-x86-64-posix googletest wine wine64 tmux cmake ninja-build" >&2
  exit 2
fi

cmake --preset windows
cmake --build --preset windows
# Now and then (about one start in 3,000 on a loaded machine) wine cannot start a program at
# all: its own set-up finds the address of the system's shared page taken ("failed to map the
# shared user data", shown only when wine's error messages are on) and the process ends with
# status 1 before the program's first instruction. A trivial program shows it as often. With
# the address space laid out without randomisation it has not been seen: the tests, and every
# program they start under wine, run that way when the system allows it.
fixed_layout=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed_layout=(setarch "$(uname -m)" -R)
fi
status=0
"${fixed_layout[@]}" ctest --preset windows "$@" || status=$?
"${fixed_layout[@]}" scripts/check_windows_console_colour.sh build/windows || status=$?
"${fixed_layout[@]}" scripts/check_windows_interrupt.sh build/windows || status=$?

# The wine server of the build's prefix ends by itself a few seconds after the last program;
# wait for it, so that nothing of this run is left behind.
WINEPREFIX=$root/build/windows/wine-prefix wineserver -w || true
exit $status
