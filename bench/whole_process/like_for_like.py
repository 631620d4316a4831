#!/usr/bin/env python3
"""The headline comparisons with GoogleTest, like for like: each row's two programs are built
from the same sources with the same flags and linked the same way (dynamic: the C and C++
libraries shared, GoogleTest's static archive linked in; static: -static for both), timed
whole-process in wall time, paired and interleaved (paired.py's method), output to /dev/null.

    like_for_like.py BIN_DIR [--pairs N] [--only start samples tiny work]

Run it pinned (taskset -c 0,1) for the two-processor rows; the processor count printed is the
one the programs see.
"""

import argparse
import os
import statistics
import sys
import time
import subprocess
import pathlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from paired import Paired, ratio_row, spread  # noqa: E402


def run_group(programs, cwd):
    """Wall time of running the programs one after another, output to /dev/null."""
    start = time.perf_counter()
    for argv in programs:
        subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=False)
    return time.perf_counter() - start


def pair_groups(p, a, b):
    for _ in range(2):
        run_group(a, p.bin)
        run_group(b, p.bin)
    ta, tb = [], []
    for i in range(p.pairs):
        order = [(a, ta), (b, tb)]
        if i % 2:
            order.reverse()
        for programs, sink in order:
            sink.append(run_group(programs, p.bin))
    return ta, tb


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--pairs", type=int, default=30)
    parser.add_argument("--only", nargs="*", default=None)
    args = parser.parse_args(argv)
    p = Paired(args.bin_dir, args.pairs)
    wanted = lambda name: args.only is None or name in args.only
    processors = len(os.sched_getaffinity(0))
    print(f"load average at the start: {os.getloadavg()[0]:.1f}; {processors} processors; "
          f"{args.pairs} pairs per row")
    print("| scenario | this runner | GoogleTest | runner/GoogleTest, median (middle 80 %) | target |")
    print("|---|---|---|---|---|")
    for link in ("dynamic", "static"):
        if wanted("start"):
            ours = "./credential_config_tests" if link == "static" else \
                "./whole_credential_runner_dynamic"
            theirs = "./whole_credential_gtest" if link == "dynamic" else \
                "./whole_credential_gtest_static"
            ratio_row(f"four credential cases, {link}", *p.pair([ours], [theirs]), "<= 0.80x")
        if wanted("samples"):
            ours = [[f"./like_sample{n}_runner_{link}"] for n in range(1, 9)]
            theirs = [[f"./like_sample{n}_gtest_{link}"] for n in range(1, 9)]
            ratio_row(f"GoogleTest's samples 1-8 one after another, {link}",
                      *pair_groups(p, ours, theirs), "<= 0.80x")
        if wanted("tiny"):
            ratio_row(f"10,000 near-empty TEST()s, {link}",
                      *p.pair([f"./like_tiny_runner_{link}"], [f"./like_tiny_gtest_{link}"]),
                      "<= 1.00x")
        if wanted("work"):
            ta, tb = p.pair([f"./like_work_runner_{link}"], [f"./like_work_gtest_{link}"])
            ratios = [y / x for x, y in zip(ta, tb)]
            r, lo, hi = spread(ratios)
            print(f"| 1,000 CPU-bound TEST()s (~1 ms), {link}: GoogleTest/runner speed-up | "
                  f"{statistics.median(ta) * 1e3:.1f} ms | {statistics.median(tb) * 1e3:.1f} ms "
                  f"| {r:.2f}x faster ({lo:.2f}-{hi:.2f}) | >= {0.85 * processors:.2f}x "
                  f"(0.85 x {processors}) |", flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
