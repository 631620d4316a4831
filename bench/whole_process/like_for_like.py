#!/usr/bin/env python3
"""The headline comparisons with GoogleTest, like for like: each row's two programs are built
from the same sources with the same flags and linked the same way (dynamic: the C and C++
libraries shared, GoogleTest's static archive linked in; static: -static for both), timed
whole-process in wall time, paired and interleaved (paired.py's method), output to /dev/null.

    like_for_like.py BIN_DIR [--pairs N] [--only ROW ...] [--processors LIST ...]

Rows (--only): start, samples, start_modes, tiny, tiny_suites, native_tiny, thread_floor, work,
many_suites, native_cpu, realistic, output. With --processors (taskset lists, such as 0-4 or 0,1) the whole
table runs once per list, pinned with taskset; without it, on the processors this process may
use. Each table starts with its processors and the load average; each row gives the median
times of the two sides and the smallest, median and largest of the per-pair ratios.
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from paired import Paired  # noqa: E402

LINKS = ("dynamic", "static")
ROWS = ("start", "samples", "start_modes", "tiny", "tiny_suites", "native_tiny", "thread_floor",
        "work", "many_suites", "native_cpu", "realistic", "output")


def run_group(programs, cwd, env=None):
    """Wall time of running the programs one after another, output to /dev/null."""
    environment = {**os.environ, **(env or {})}
    start = time.perf_counter()
    for argv in programs:
        subprocess.run(argv, cwd=cwd, env=environment, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def pair_groups(p, a, b, env_a=None, env_b=None):
    for _ in range(2):
        run_group(a, p.bin, env_a)
        run_group(b, p.bin, env_b)
    ta, tb = [], []
    for i in range(p.pairs):
        order = [(a, env_a, ta), (b, env_b, tb)]
        if i % 2:
            order.reverse()
        for programs, env, sink in order:
            sink.append(run_group(programs, p.bin, env))
    return ta, tb


def row(label, ours, theirs, target, speed_up=False):
    """Prints one row: ratio runner/GoogleTest, or with speed_up GoogleTest/runner."""
    ratios = [y / x for x, y in zip(ours, theirs)] if speed_up else \
        [x / y for x, y in zip(ours, theirs)]
    unit = "x faster" if speed_up else "x"
    print(f"| {label} | {statistics.median(ours) * 1e3:.1f} ms "
          f"| {statistics.median(theirs) * 1e3:.1f} ms "
          f"| {min(ratios):.2f} / {statistics.median(ratios):.2f} / {max(ratios):.2f}{unit} "
          f"| {target} |", flush=True)


def exists(p, *names):
    return all((p.bin / name).exists() for name in names)


def table(p, wanted, processors):
    speed_goal = 0.85 * processors
    speed_target = f">= {speed_goal:.2f}x (0.85 x {processors})"
    for link in LINKS:
        if wanted("start"):
            ours = "./credential_config_tests" if link == "static" else \
                "./whole_credential_runner_dynamic"
            theirs = "./whole_credential_gtest" if link == "dynamic" else \
                "./whole_credential_gtest_static"
            row(f"four credential cases, {link}", *p.pair([ours], [theirs]), "<= 0.80x")
        if wanted("samples") and exists(p, f"like_sample1_runner_{link}"):
            ours = [[f"./like_sample{n}_runner_{link}"] for n in range(1, 9)]
            theirs = [[f"./like_sample{n}_gtest_{link}"] for n in range(1, 9)]
            row(f"GoogleTest's samples 1-8 one after another, {link}",
                *pair_groups(p, ours, theirs), "<= 0.80x")
        if wanted("start_modes") and exists(p, f"like_sample1_runner_{link}"):
            # The front end's default (worker processes) against its threads in one process.
            ours = [[f"./like_sample{n}_runner_{link}"] for n in range(1, 9)]
            row(f"samples 1-8, processes mode vs the thread mode (suites), {link}",
                *pair_groups(p, ours, ours, env_b={"TEST_RUNNER_PARALLEL": "suites"}),
                "<= 1.10x")
        if wanted("tiny"):
            row(f"10,000 near-empty TEST()s in 20 suites, {link}",
                *p.pair([f"./like_tiny_runner_{link}"], [f"./like_tiny_gtest_{link}"]),
                "<= 1.00x")
        if wanted("tiny_suites"):
            row(f"10,000 near-empty TEST()s in 100 suites, {link}",
                *p.pair([f"./like_tiny_suites_runner_{link}"],
                        [f"./like_tiny_suites_gtest_{link}"]), "<= 1.00x")
        if wanted("native_tiny"):
            ours = "./whole_trivial_runner" if link == "static" else \
                "./whole_trivial_runner_dynamic"
            theirs = "./whole_trivial_gtest" if link == "dynamic" else \
                "./whole_trivial_gtest_static"
            row(f"native, 10,000 near-empty cases on reused threads, {link}",
                *p.pair([ours], [theirs], {"TEST_RUNNER_REUSE_THREADS": "1"}), "<= 1.00x")
        if wanted("work"):
            row(f"1,000 CPU-bound TEST()s (~1 ms) in 4 suites, {link}: speed-up",
                *p.pair([f"./like_work_runner_{link}"], [f"./like_work_gtest_{link}"]),
                speed_target, speed_up=True)
        if wanted("many_suites"):
            row(f"1,000 CPU-bound TEST()s (~1 ms) in 200 suites, {link}: speed-up",
                *p.pair([f"./like_many_suites_runner_{link}"],
                        [f"./like_many_suites_gtest_{link}"]), speed_target, speed_up=True)
        if wanted("native_cpu"):
            ours = "./whole_cpu_runner" if link == "static" else "./whole_cpu_runner_dynamic"
            theirs = "./whole_cpu_gtest" if link == "dynamic" else "./whole_cpu_gtest_static"
            row(f"native, 1,000 CPU-bound cases (~1 ms), {link}: speed-up",
                *p.pair([ours], [theirs]), speed_target, speed_up=True)
        if wanted("realistic"):
            row(f"realistic suite: 300 cases, 30 suites, fixtures, matchers, {link}",
                *p.pair([f"./like_realistic_runner_{link}"], [f"./like_realistic_gtest_{link}"]),
                "<= 1.00x")
    if wanted("thread_floor"):
        # The native default, a thread per case, against the floor of a thread per case.
        row("native, 10,000 near-empty cases, a thread per case, vs whole_thread_floor",
            *p.pair(["./whole_trivial_runner"], ["./whole_thread_floor", "10000"]), "<= 1.10x")
    if wanted("output"):
        sys.stdout.flush()
        subprocess.run([sys.executable, str(pathlib.Path(__file__).resolve().parent /
                                            "output_rate.py"), str(p.bin), "--pairs",
                        str(max(3, p.pairs // 2)), "--sizes", "256"], check=False)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--pairs", type=int, default=30)
    parser.add_argument("--only", nargs="*", default=None, choices=ROWS)
    parser.add_argument("--processors", nargs="*", default=None,
                        help="taskset processor lists, one table each (such as 0-4 0,1)")
    parser.add_argument("--pinned", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args(argv)
    if args.processors and not args.pinned:
        # Each table runs in a copy of this script started under taskset, so that the
        # programs see exactly those processors.
        for processors in args.processors:
            command = ["taskset", "-c", processors, sys.executable, __file__, args.bin_dir,
                       "--pairs", str(args.pairs), "--pinned"]
            if args.only is not None:
                command += ["--only", *args.only]
            sys.stdout.flush()
            subprocess.run(command, check=False)
            print()
        return
    p = Paired(args.bin_dir, args.pairs)
    wanted = lambda name: args.only is None or name in args.only
    allowed = sorted(os.sched_getaffinity(0))
    print(f"processors {','.join(map(str, allowed))} ({len(allowed)}); load average at the "
          f"start: {' '.join(f'{x:.1f}' for x in os.getloadavg())}; {args.pairs} pairs per row")
    print("| scenario | this runner | GoogleTest | ratio min / median / max | target |")
    print("|---|---|---|---|---|")
    table(p, wanted, len(allowed))
    print(f"load average at the end: {' '.join(f'{x:.1f}' for x in os.getloadavg())}")


if __name__ == "__main__":
    main(sys.argv[1:])
