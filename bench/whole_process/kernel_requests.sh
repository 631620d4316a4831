#!/bin/sh
# What each program of the start-up comparison asks of the kernel for one run: system calls
# (all threads and processes, strace -f -c), threads and processes made (clone3 / clone),
# memory mappings made or changed (mmap, munmap, mprotect), and page faults and context
# switches of the whole run (GNU time, which counts the waited-for children too).
#
#     kernel_requests.sh BIN_DIR [PROGRAM...]
#
# With no PROGRAM, the four credential cases on both sides, GoogleTest's first sample on both
# sides and the fork floor. Pin it as the timings are pinned (taskset -c ...).
set -eu
bin=${1:?usage: kernel_requests.sh BIN_DIR [PROGRAM...]}
shift
if [ $# -eq 0 ]; then
    set -- credential_config_tests whole_credential_gtest_static \
        like_sample1_runner_static like_sample1_gtest_static whole_fork_floor
fi
command -v strace >/dev/null || { echo "kernel_requests.sh: strace is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "kernel_requests.sh: GNU time (/usr/bin/time) is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() { # syscall name(s) -> calls in the strace summary
    awk -v names="$1" 'BEGIN { n = split(names, w, ","); for (i = 1; i <= n; i++) want[w[i]] = 1 }
        $NF in want { s += ($4 ~ /^[0-9]+$/ ? $4 : $3) } END { print s + 0 }' "$work/calls"
}

printf '| program | system calls | threads (clone3) | processes (clone) | mappings (mmap+munmap+mprotect) | page faults (minor) | context switches (voluntary+involuntary) |\n'
printf '|---|---|---|---|---|---|---|\n'
for program in "$@"; do
    exe=$bin/$program
    [ -x "$exe" ] || { echo "kernel_requests.sh: no $exe" >&2; exit 1; }
    (cd "$bin" && strace -f -c -o "$work/calls" "./$program" >/dev/null 2>&1) || true
    total=$(awk '$NF == "total" { print ($4 ~ /^[0-9]+$/ ? $4 : $3) }' "$work/calls")
    (cd "$bin" && /usr/bin/time -o "$work/time" -f '%R %w %c' "./$program" >/dev/null 2>&1) || true
    # The last line: GNU time puts a line on a failed status before it.
    faults=$(tail -n 1 "$work/time" | awk '{ print $1 }')
    switches=$(tail -n 1 "$work/time" | awk '{ print $2 + $3 }')
    printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$program" "$total" "$(count clone3)" \
        "$(count clone)" "$(count mmap,munmap,mprotect)" "$faults" \
        "$switches"
done
