#!/usr/bin/env bash
# check_ci_junit_merge.sh SUITE SCHEMA MERGER
#
# The report file as CI reads it: SUITE (fixture_suite) runs in two shards, each writing
# XML_OUTPUT_FILE; MERGER (junit-report-merger's jrm, from npm) merges them as a CI job does;
# the merged document must validate against SCHEMA and still hold every case with its time,
# the failures with their messages and the line breaks of reports and output. Exits 77 when
# node, the merger or xmllint is missing.
set -euo pipefail
suite=$1 schema=$2 merger=$3
command -v node >/dev/null || { echo "node is not installed: skipped"; exit 77; }
[ -x "$merger" ] || { echo "$merger is missing (npm ci --prefix tests/junit_consumer): skipped"; exit 77; }
command -v xmllint >/dev/null || { echo "xmllint is not installed: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for shard in 0 1; do
  status=0
  TEST_TOTAL_SHARDS=2 TEST_SHARD_INDEX=$shard XML_OUTPUT_FILE="$work/shard$shard.xml" \
    "$suite" --skip slow_runs_past_a_minute > /dev/null || status=$?
  [ "$status" -eq 101 ] || { echo "FAIL: shard $shard ended with status $status"; exit 1; }
  xmllint --noout --schema "$schema" "$work/shard$shard.xml"
done
"$merger" "$work/merged.xml" "$work/shard*.xml" > /dev/null
xmllint --noout --schema "$schema" "$work/merged.xml"

failures=0
check() { # check WHAT XPATH EXPECTED
  local got
  got=$(xmllint --xpath "$2" "$work/merged.xml")
  if [ "$got" != "$3" ]; then
    echo "FAIL: $1: got [$got], expected [$3]"
    failures=$((failures + 1))
  fi
}
expected_cases=$("$suite" --list --skip slow_runs_past_a_minute | grep -c ': test$')
check "every case" "count(//testcase)" "$expected_cases"
check "every case has a time" "count(//testcase[not(@time)])" "0"
check "the ignored cases are skipped" "count(//testcase[skipped])" "2"
check "an ignore message" "string(//testcase[@name='ignored_with_message']/skipped/@message)" \
  "needs a network"
check "failures have messages" "count(//failure[not(@message) or @message=''])" "0"
check "a failure's message is its report's first line" \
  "string(//testcase[@name='fails_assert']/failure/@message)" "assertion failed: sum == 3"
check "the suite is named after the executable" "count(//testsuite[@name='fixture_suite'])" "1"
output=$(xmllint --xpath "string(//testcase[@name='prints_and_fails']/system-out)" "$work/merged.xml")
case "$output" in
  "before the failure

thread 'prints_and_fails' ("*") panicked at tests/fixtures/fixture_suite.cpp:"*":
assertion failed: false"*) ;; # the backtrace note follows the process's first report
  *) echo "FAIL: the output lost its line breaks: [$output]"; failures=$((failures + 1)) ;;
esac
report=$(xmllint --xpath "string(//testcase[@name='prints_and_fails']/failure)" "$work/merged.xml")
case "$report" in
  "thread 'prints_and_fails' ("*") panicked at tests/fixtures/fixture_suite.cpp:"*":
assertion failed: false"*) ;;
  *) echo "FAIL: the failure's text is not the report on its lines: [$report]"; failures=$((failures + 1)) ;;
esac
[ "$failures" -eq 0 ] && echo "merged report file: ok"
exit "$failures"
