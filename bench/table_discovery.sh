#!/usr/bin/env bash
# Times the CTest discovery of a table's rows: the script that test_runner_discover_tests runs
# at ctest time, on a listing of ROWS cases (a stand-in program prints it, so the figure is
# the script's own), for each count given.
#
#     bench/table_discovery.sh [ROWS...]        (default: 5000 20000)
#
# Needs CMake and a POSIX shell. Linear discovery takes about four times as long for four
# times the rows; the goal is 20,000 rows in under 2 s.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(5000 20000)

# Labels with the characters that CMake's lists act on, as a suite's listing shows them.
cat >"$work/lister.sh" <<'LISTER'
#!/bin/sh
case " $* " in *" --ignored "*) exit 0 ;; esac
awk -v n="$ROWS" 'BEGIN {
  for (i = 0; i < n; i++) printf "rows::label %05d; [x]: test\n", i
  printf "\n%d tests, 0 benchmarks\n", n
}'
LISTER
chmod +x "$work/lister.sh"

for rows in "${counts[@]}"; do
  start=$(date +%s.%N)
  ROWS=$rows cmake -DTR_EXECUTABLE="$work/lister.sh" -DTR_EMULATOR= -DTR_PREFIX=suite/ \
    -DTR_SUFFIX= -DTR_EXTRA_ARGS= -DTR_PROPERTIES= -DTR_WORKING_DIRECTORY="$work" \
    -DTR_DISCOVERY_TIMEOUT=60 -DTR_TEST_LIST=suite_TESTS -DTR_TESTS_FILE="$work/tests.cmake" \
    -P "$root/cmake/TestRunnerAddTests.cmake"
  end=$(date +%s.%N)
  tests=$(grep -c '^add_test(' "$work/tests.cmake")
  awk -v r="$rows" -v t="$tests" -v s="$start" -v e="$end" 'BEGIN { printf "%6d rows: %d tests in %.2f s\n", r, t, e - s }'
done
