#!/usr/bin/env bash
# Builds the whole-process benchmark suites in Release and times them against GoogleTest.
#
#     bench/run_whole_process.sh [--quick] [--markdown FILE] [BUILD_DIR]
#
# BUILD_DIR defaults to build/bench in the project root. Needs CMake, Ninja, Python 3,
# GoogleTest, Google Benchmark and hyperfine (Debian: cmake ninja-build python3 libgtest-dev
# libbenchmark-dev hyperfine). Nothing else should run on the machine meanwhile.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/bench"
compare_args=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --quick) compare_args+=(--quick); shift ;;
    --markdown) compare_args+=(--markdown "$2"); shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) build_dir="$1"; shift ;;
  esac
done

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTEST_RUNNER_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build_dir" --target whole_process_benchmarks

exec python3 "$root/bench/whole_process/compare.py" "$build_dir/bin" "${compare_args[@]}"
