#!/usr/bin/env python3
"""Paired, interleaved timings of every whole-process scenario against its floor, and the
peak memory of each report format; prints the rows of BENCHMARKS.md's table.

    paired.py BIN_DIR [--pairs N] [--only SCENARIO ...]

For each scenario the two commands run alternately (A B A B ..., the first of each pair
alternating too), so that a change of the machine's load hits both sides alike. Each figure
is the median of the per-pair ratios (or times), with the spread given as the smallest and
largest of the middle 80 % of pairs. Run it twice: a figure whose second run falls outside the
first run's spread is a defect.

Unprivileged runs of the runner go through `setpriv` with CAP_SYS_NICE dropped from the
bounding and inheritable sets, so the runner cannot raise its priority (check: the runner's
main thread keeps nice 0).
"""

import argparse
import os
import pathlib
import resource
import statistics
import subprocess
import sys
import time

DEV = {"TEST_RUNNER_DEV_CHANNEL": "1"}
UNPRIVILEGED = ["setpriv", "--bounding-set=-sys_nice", "--inh-caps=-sys_nice"]
MIB = 1 << 20


def run_once(argv, env, cwd, cpu=False):
    """Wall time (or, with cpu, user plus system time) in seconds and peak resident set in
    KiB of one run, output to /dev/null."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, cwd=cwd, env={**os.environ, **env},
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    return (usage.ru_utime + usage.ru_stime if cpu else wall), usage.ru_maxrss


def spread(values):
    ordered = sorted(values)
    cut = len(ordered) // 10
    middle = ordered[cut:len(ordered) - cut] if len(ordered) > 4 else ordered
    return statistics.median(ordered), middle[0], middle[-1]


class Paired:
    def __init__(self, bin_dir, pairs):
        self.bin = pathlib.Path(bin_dir).resolve()
        self.pairs = pairs

    def pair(self, a, b, env_a=None, env_b=None, warmup=2, cpu=False):
        """Times a and b alternately; returns the lists of times of each."""
        for _ in range(warmup):
            run_once(a, env_a or {}, self.bin)
            run_once(b, env_b or {}, self.bin)
        times_a, times_b = [], []
        for i in range(self.pairs):
            order = [(a, env_a, times_a), (b, env_b, times_b)]
            if i % 2:
                order.reverse()
            for argv, env, sink in order:
                sink.append(run_once(argv, env or {}, self.bin, cpu)[0])
        return times_a, times_b

    def peak(self, argv, env=None, runs=3):
        return max(run_once(argv, env or {}, self.bin)[1] for _ in range(runs))


def ratio_row(label, times_a, times_b, target, unit_divisor=1.0, unit="ms"):
    ratios = [x / y for x, y in zip(times_a, times_b)]
    r, lo, hi = spread(ratios)
    a, a_lo, a_hi = spread([t / unit_divisor for t in times_a])
    b, b_lo, b_hi = spread([t / unit_divisor for t in times_b])
    scale = 1e3 if unit == "ms" else 1e6
    print(f"| {label} | {a * scale:.1f} {unit} ({a_lo * scale:.1f}-{a_hi * scale:.1f}) "
          f"| {b * scale:.1f} {unit} ({b_lo * scale:.1f}-{b_hi * scale:.1f}) "
          f"| {r:.2f}x ({lo:.2f}-{hi:.2f}) | {target} |", flush=True)
    return r


def target_of(label):
    return ">= 2 GB/s" if label.startswith("pretty") else ">= 1 GB/s"


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--pairs", type=int, default=30)
    parser.add_argument("--only", nargs="*", default=None)
    args = parser.parse_args(argv)
    p = Paired(args.bin_dir, args.pairs)
    wanted = lambda name: args.only is None or name in args.only
    load = os.getloadavg()[0]
    print(f"load average at the start: {load:.1f}; {os.cpu_count()} processors; "
          f"{args.pairs} pairs per row")
    print("| scenario | A | B | A/B, median (middle 80 %) | target |")
    print("|---|---|---|---|---|")

    if wanted("a"):
        ratio_row("(a) the four credential cases vs GoogleTest, wall",
                  *p.pair(["./credential_config_tests"], ["./whole_credential_gtest"]),
                  "<= 0.80x")

    if wanted("b"):
        cases = 10_000
        runner, floor = ["./whole_trivial_runner"], ["./whole_worker_floor", str(cases)]
        ta, tb = p.pair(runner, floor)
        ratio_row("(b) 10,000 trivial cases vs whole_worker_floor, whole process", ta, tb,
                  "<= 1.10x")
        # Start-up subtracted: the same programs with no case.
        sa, sb = p.pair(runner + ["no_case_has_this_name"], ["./whole_worker_floor", "0"])
        per_a = [(x - statistics.median(sa)) / cases for x in ta]
        per_b = [(x - statistics.median(sb)) / cases for x in tb]
        ratio_row("(b) the same, per case (start-up subtracted)", per_a, per_b, "<= 1.10x",
                  unit="us")
        ta, tb = p.pair(runner, floor, cpu=True)
        ratio_row("(b) CPU time (user plus system) of the same runs, per case",
                  [t / cases for t in ta], [t / cases for t in tb], "", unit="us")
        ta, tb = p.pair(runner + ["--test-threads", "1"], ["./whole_worker_floor", str(cases), "1"])
        ratio_row("(b) the same with one worker vs the floor with one worker", ta, tb, "")
        ratio_row("(b) the old serial floor (whole_thread_floor) vs whole_worker_floor",
                  *p.pair(["./whole_thread_floor", str(cases)], floor), "")

    if wanted("c"):
        runner, floor, gtest = ["./whole_cpu_runner"], ["./whole_mandated_floor"], ["./whole_cpu_gtest"]
        raised = {"WHOLE_FLOOR_RAISE_PRIORITY": "1"}
        ratio_row("(c) 1,000 cases of ~1 ms, unprivileged, vs whole_mandated_floor",
                  *p.pair(UNPRIVILEGED + runner, floor), "<= 1.00x")
        ratio_row("(c) the same, priority raised, vs the floor with its priority raised",
                  *p.pair(runner, floor, None, raised), "")
        ta, tb = p.pair(gtest, runner)
        ratio_row("(c) GoogleTest serial vs the runner, priority raised (speed-up)", ta, tb,
                  ">= 12x")
        ta, tb = p.pair(gtest, UNPRIVILEGED + runner)
        ratio_row("(c) GoogleTest serial vs the runner, unprivileged (speed-up)", ta, tb, "")

    if wanted("d"):
        formats = {
            "pretty --show-output": ["--show-output"],
            "json --show-output": ["-Z", "unstable-options", "--format", "json", "--show-output"],
            "junit --show-output": ["-Z", "unstable-options", "--format", "junit",
                                    "--show-output"],
        }
        for mib in (1, 16, 64, 256):
            env = {**DEV, "WHOLE_PROCESS_PRINT_MIB": str(mib)}
            for label, extra in formats.items():
                # The report runs on the main thread alone: its cost is the difference in CPU
                # time (user plus system), which other load on the machine disturbs far less
                # than it does wall time.
                ta, tb = p.pair(["./whole_print_runner"] + extra, ["./whole_print_runner"], env,
                                env, cpu=True)
                d, d_lo, d_hi = spread([x - y for x, y in zip(ta, tb)])
                rate = lambda seconds: f"{mib * MIB / seconds / 1e9:.2f}" if seconds > 0 else "inf"
                print(f"| (d) {label}, {mib} MiB: report, CPU time of the run minus the "
                      f"capture-only run | {statistics.median(ta) * 1e3:.1f} ms "
                      f"| {statistics.median(tb) * 1e3:.1f} ms | {d * 1e3:.1f} ms: {rate(d)} GB/s "
                      f"({rate(d_hi)}-{rate(d_lo)}) | {target_of(label)} |", flush=True)
        env = {**DEV, "WHOLE_PROCESS_PRINT_MIB": "256"}
        for label, extra in {"capture only": [], **formats}.items():
            kib = p.peak(["./whole_print_runner"] + extra, env)
            print(f"| (d) peak memory, {label}, 256 MiB printed | {kib / 1024:.1f} MiB | | "
                  f"{kib / (256 * 1024):.3f}x the output | |", flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
