#!/bin/sh
# GoogleTest's samples 1 to 8, a generated 10,000-case GoogleTest-style suite and 1,000 cases
# of about 1 ms each, each built
# unchanged on this runner's GoogleTest front end and on GoogleTest, timed side by side.
# Needs hyperfine and Python 3. Usage: bench/gtest_front/run.sh [--quick]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/bench-gtest"
runs=20
[ "${1:-}" = "--quick" ] && runs=2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEST_RUNNER_GTEST_BENCH=ON >/dev/null
targets="bench_gtest_style_runner bench_gtest_style_gtest bench_gtest_work_runner bench_gtest_work_gtest"
for n in 1 2 3 4 5 6 7 8; do targets="$targets gtest_sample$n real_gtest_sample$n"; done
# shellcheck disable=SC2086
cmake --build "$build" -j 6 --target $targets >/dev/null
bin="$build/bin"
samples_ours="for n in 1 2 3 4 5 6 7 8; do $bin/gtest_sample\$n >/dev/null || exit 1; done"
samples_real="for n in 1 2 3 4 5 6 7 8; do $bin/real_gtest_sample\$n >/dev/null || exit 1; done"
hyperfine --warmup 3 --runs "$runs" -N \
  -n "10,000 cases, this runner" "$bin/bench_gtest_style_runner" \
  -n "10,000 cases, GoogleTest" "$bin/bench_gtest_style_gtest"
hyperfine --warmup 3 --runs "$runs" -N \
  -n "1,000 cases of 1 ms, this runner" "$bin/bench_gtest_work_runner" \
  -n "1,000 cases of 1 ms, GoogleTest" "$bin/bench_gtest_work_gtest"
hyperfine --warmup 3 --runs "$runs" \
  -n "samples 1-8, this runner" "$samples_ours" \
  -n "samples 1-8, GoogleTest" "$samples_real"
