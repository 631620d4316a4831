#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build/fuzz, then runs each fuzzer for a bounded time.
#
#   scripts/fuzz.sh [SECONDS]     seconds per fuzzer, default 30
#
# Needs clang 16 or later with its libFuzzer runtime (Debian: clang-16 libclang-rt-16-dev);
# older clang cannot compile libstdc++'s std::expected. CXX selects the compiler.
# Findings land in build/fuzz/artifacts/, the growing corpus in build/fuzz/corpus/<name>/.
set -euo pipefail

seconds="${1:-30}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: $0 [SECONDS]  (a positive whole number of seconds per fuzzer)" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"

find_clang() {
    local candidate version
    for candidate in ${CXX:-} clang++-19 clang++-18 clang++-17 clang++-16 clang++; do
        command -v "$candidate" > /dev/null 2>&1 || continue
        version="$("$candidate" -dumpversion 2> /dev/null || echo 0)"
        if [ "${version%%.*}" -ge 16 ] 2> /dev/null; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}

if ! cxx="$(find_clang)"; then
    echo "error: no clang++ of version 16 or later found (apt-get install clang-16 libclang-rt-16-dev)" >&2
    exit 1
fi

# libstdc++ 12 offers std::expected only when the compiler announces C++20 concepts in full;
# clang 16 implements what <expected> needs but still announces the older value.
compat="-D__cpp_concepts=202002L -Wno-builtin-macro-redefined -Wno-macro-redefined"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined"

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTEST_RUNNER_BUILD_FUZZERS=ON \
    -DTEST_RUNNER_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$compat $sanitizers -fsanitize=fuzzer-no-link -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" > "$build.configure.log" 2>&1 || {
    cat "$build.configure.log" >&2
    exit 1
}

mapfile -t fuzzers < "$build/fuzzers.txt"
ninja -C "$build" "${fuzzers[@]}"

mkdir -p "$build/artifacts"
status=0
for name in "${fuzzers[@]}"; do
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix="$build/artifacts/$name-")
    if [ -f "$root/tests/fuzz/$name.dict" ]; then
        args+=(-dict="$root/tests/fuzz/$name.dict")
    fi
    echo "== $name for ${seconds}s"
    if ! "$build/bin/$name" "${args[@]}" "$corpus"; then
        echo "== $name found a problem; see $build/artifacts/" >&2
        status=1
    fi
done
exit "$status"
