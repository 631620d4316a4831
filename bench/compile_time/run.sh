#!/bin/sh
# Compile time of 100 cases using the checks, on this runner and on GoogleTest: the same case
# bodies, compiled to an object file by the same compiler with the same flags.
#
#   bench/compile_time/run.sh [OPTIMISATION]     (default -O2; e.g. -O0 for a debug build)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${TMPDIR:-/tmp}/test_runner_compile_time
opt=${1:--O2}
python3 "$root/bench/compile_time/generate.py" "$out"
cxx=${CXX:-g++}
cd "$root"
hyperfine --warmup 1 --runs 10 \
  -n "test_runner $opt" "$cxx -std=c++23 $opt -I. -c $out/checks_runner.cpp -o $out/runner.o" \
  -n "GoogleTest $opt" "$cxx -std=c++23 $opt -c $out/checks_gtest.cpp -o $out/gtest.o"
