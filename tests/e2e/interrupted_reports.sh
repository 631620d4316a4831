#!/bin/sh
# SIGTERM at random moments of a run that writes a large JUnit document, a timeline and a
# premature-exit file: each time, the report's name holds the old file, nothing, or the whole
# new document; no temporary file is left; the premature-exit file stays exactly when the run
# was cut short, and the runner ends by the signal.
# Usage: interrupted_reports.sh SUITE [RUNS]   (FIXTURE_REPORT_MIB sets the document's size)
set -u
suite=$1
runs=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "run $i: $*" >&2
    exit 1
}

# The time of a whole run, to spread the signals over it: the fastest of three, so that one
# slow first run on a loaded machine does not put every signal after the end.
whole_ms=0
for attempt in 1 2 3; do
    start=$(date +%s%N)
    XML_OUTPUT_FILE="$work/reference.xml" "$suite" >/dev/null 2>&1
    took=$((($(date +%s%N) - start) / 1000000))
    if [ "$whole_ms" -eq 0 ] || [ "$took" -lt "$whole_ms" ]; then
        whole_ms=$took
    fi
done
reference_size=$(wc -c <"$work/reference.xml")
rm -f "$work/reference.xml"

killed=0
finished=0
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    dir="$work/run$i"
    mkdir "$dir"
    old=""
    if [ $((i % 2)) -eq 0 ]; then
        old="old report"
        printf '%s\n' "$old" >"$dir/report.xml"
    fi
    XML_OUTPUT_FILE="$dir/report.xml" TEST_RUNNER_TIMELINE="$dir/run.svg" \
        TEST_PREMATURE_EXIT_FILE="$dir/premature" "$suite" >/dev/null 2>"$dir/err" &
    pid=$!
    delay_ms=$(awk -v seed="$i$$" -v whole="$whole_ms" 'BEGIN { srand(seed); print int(rand() * whole) }')
    sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    case $status in
    143)
        killed=$((killed + 1))
        # Absent only when the signal came before the runner had made any file.
        if [ ! -e "$dir/premature" ] && [ -e "$dir/run.svg" ]; then
            fail "killed, but the premature-exit file is gone"
        fi
        ;;
    101) finished=$((finished + 1)); [ ! -e "$dir/premature" ] ||
        fail "finished, but the premature-exit file stayed" ;;
    *) fail "status $status: $(cat "$dir/err")" ;;
    esac
    if [ -e "$dir/report.xml" ]; then
        size=$(wc -c <"$dir/report.xml")
        if [ "$(cat "$dir/report.xml" | head -c 20)" = "$old" ] && [ -n "$old" ]; then
            :
        elif [ "$size" -ge "$((reference_size - 64))" ] &&
            [ "$(head -c 38 "$dir/report.xml")" = '<?xml version="1.0" encoding="UTF-8"?>' ] &&
            [ "$(tail -c 14 "$dir/report.xml")" = '</testsuites>' ]; then
            :
        else
            fail "half a report under the final name ($size bytes, status $status)"
        fi
    elif [ -n "$old" ]; then
        fail "the old report is gone without a new one (status $status)"
    fi
    if [ -e "$dir/run.svg" ] && [ "$(tail -c 7 "$dir/run.svg")" != '</svg>' ]; then
        fail "half a timeline under the final name"
    fi
    leftover=$(ls -A "$dir" | grep -v -x -e report.xml -e run.svg -e premature -e err)
    [ -z "$leftover" ] || fail "left behind: $leftover"
    rm -rf "$dir"
done
echo "$runs runs: $killed ended by SIGTERM, $finished finished first"
[ "$killed" -gt 0 ] || { echo "no run was cut short" >&2; exit 1; }
