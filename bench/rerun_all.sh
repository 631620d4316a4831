#!/usr/bin/env bash
# Builds the benchmarks in Release and prints the rows of BENCHMARKS.md's tables from fresh,
# paired runs: the whole-process scenarios against their floors, twice (a figure of the second
# run outside the first run's spread is a defect), (b) and (c) once more pinned to two
# processors, then the encoder micro-benchmarks.
#
#     bench/rerun_all.sh [BUILD_DIR] [PAIRS]        (defaults: build/bench, 30)
#
# Run it on an otherwise idle machine, as root for the privileged (c) rows; it drops
# CAP_SYS_NICE itself (setpriv) for the unprivileged ones.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build/bench}"
pairs="${2:-30}"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTEST_RUNNER_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build_dir" --target whole_process_benchmarks bench_encoders bench_utf8 >/dev/null

for round in 1 2; do
  echo "## whole process, run $round"
  python3 "$root/bench/whole_process/paired.py" "$build_dir/bin" --pairs "$pairs"
done

echo "## whole process, pinned to two processors (taskset -c 0,1)"
taskset -c 0,1 python3 "$root/bench/whole_process/paired.py" "$build_dir/bin" --pairs "$pairs" \
  --only b c

echo "## encoders (new against the previous byte-at-a-time encoders, *_old)"
"$build_dir/bin/bench_encoders" --benchmark_filter='escape|cdata|lossy' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
