#!/usr/bin/env bash
# check_status_line_in_tmux.sh SUITE
#
# Looks at the live status line as a person would, in a real terminal (tmux): SUITE is the
# fixture_progress executable. While its slow case runs, the screen shows the line with the
# slow case's name; when the run has ended, the screen holds exactly what a run without the
# line (TEST_RUNNER_PROGRESS=0) leaves, thread ids and times aside. Exits 77 without tmux.
set -euo pipefail
suite=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }

socket=status-line-$$
work=$(mktemp -d)
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tmux -L "$socket" -f /dev/null new-session -d -s keep -x 120 -y 50

# run NAME PROGRESS: starts the suite (one worker, a 2.5-second slow case) in a fresh window
# with TEST_RUNNER_PROGRESS=PROGRESS; leaves the screen seen one second in as NAME.during and
# the screen after the end as NAME.after.
run() {
  local name=$1 progress=$2
  tmux -L "$socket" new-window -d -n "$name" \
    "env TERM=tmux-256color TEST_RUNNER_PROGRESS=$progress FIXTURE_PROGRESS_SLOW_MS=2500 \
     '$suite' --test-threads 1; echo \"status \$?\" > '$work/$name.status'; sleep 60"
  sleep 1.2
  tmux -L "$socket" capture-pane -p -t "$name" > "$work/$name.during"
  for _ in $(seq 1 100); do
    [ -f "$work/$name.status" ] && break
    sleep 0.1
  done
  sleep 0.2
  tmux -L "$socket" capture-pane -p -t "$name" |
    sed -E -e "s/\(([0-9]+)\) panicked/(<TID>) panicked/" -e 's/finished in [0-9.]+s/finished in <T>s/' \
    > "$work/$name.after"
}

run shown 1
run hidden 0

failures=0
if ! grep -q "^test slow_takes_its_time ... 4/5 done, 1 failed, [0-9.]*s; running: slow_takes_its_time [0-9.]*s$" "$work/shown.during"; then
  echo "FAIL: during the slow case the screen shows no status line naming it:"
  cat "$work/shown.during"
  failures=$((failures + 1))
fi
if grep -q " done, " "$work/hidden.during"; then
  echo "FAIL: with TEST_RUNNER_PROGRESS=0 a status line was drawn:"
  cat "$work/hidden.during"
  failures=$((failures + 1))
fi
if ! diff -u "$work/hidden.after" "$work/shown.after"; then
  echo "FAIL: the screen after the run differs from a run without the line"
  failures=$((failures + 1))
fi
if ! grep -q "^test result: FAILED. 3 passed; 1 failed; 1 ignored" "$work/shown.after"; then
  echo "FAIL: no summary on the screen after the run:"
  cat "$work/shown.after"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "status line in tmux: ok"
exit "$failures"
