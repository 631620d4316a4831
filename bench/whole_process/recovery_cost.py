#!/usr/bin/env python3
"""What crash recovery costs when nothing crashes, and what it costs per crash.

    recovery_cost.py BIN_DIR [--pairs N] [--cpus LIST] [--only a b c]

Recovery is on by default (the cases run in a worker process that the report host watches);
TEST_RUNNER_ON_CRASH=stop turns it off. Each pair of runs, on and off, runs alternately (the
first of each pair alternating too), pinned to the given processors, so that a change of the
machine's load hits both sides alike; the load average is printed before each part.

(a) One case prints 256 MiB, shown with --show-output, in pretty, JSON and JUnit, to a file and
    to a pipe: the rate on against off (goal: >= 0.9x), and peak memory with recovery on
    against the output plus 16 MiB. Peak memory is the host's largest resident set (wait4) plus
    each worker's (VmHWM, read while it lives): never less than the tree's largest resident set
    at any moment.
(b) Start-up: the four credential cases, on against off (goal: <= 1.05x).
(c) 1,000 and 4,000 crashing cases with recovery on: time(4,000) against 4 x time(1,000).

Figures are min / median / max over the pairs.
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from tree_memory import TreeWatch  # noqa: E402

MIB = 1 << 20
PRINTED_MIB = 256
DEV = {"TEST_RUNNER_DEV_CHANNEL": "1"}
OFF = {"TEST_RUNNER_ON_CRASH": "stop"}
FORMATS = {
    "pretty": ["--show-output"],
    "json": ["-Z", "unstable-options", "--format", "json", "--show-output"],
    "junit": ["-Z", "unstable-options", "--format", "junit", "--show-output"],
}


def load():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


def run_once(argv, env, cwd, cpus, to_pipe=False, watch=False):
    """Wall time in seconds, and the tree's peak memory in KiB when watched, of one run whose
    standard output goes to a file or through a pipe that is read to its end."""
    with tempfile.TemporaryFile(dir=cwd) as sink:
        start = time.perf_counter()
        process = subprocess.Popen(["taskset", "-c", cpus] + argv, cwd=cwd,
                                   env={**os.environ, **env},
                                   stdout=subprocess.PIPE if to_pipe else sink,
                                   stderr=subprocess.DEVNULL)
        watcher = TreeWatch(process.pid, with_root=False, interval=0.002) if watch else None
        if to_pipe:
            while process.stdout.read(1 << 20):
                pass
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        if process.stdout is not None:
            process.stdout.close()
        # taskset execs the runner: the waited process is the host. Its figure from wait4 is
        # its own peak, or a reaped worker's if larger: an upper bound either way.
        peak = usage.ru_maxrss + (watcher.stop() if watcher else 0)
        return wall, peak, os.waitstatus_to_exitcode(status)


def pair(argv, env_on, env_off, cwd, cpus, pairs, to_pipe=False, warmup=1):
    on, off = [], []
    for _ in range(warmup):
        run_once(argv, env_on, cwd, cpus, to_pipe)
        run_once(argv, env_off, cwd, cpus, to_pipe)
    for i in range(pairs):
        order = [(on, env_on), (off, env_off)]
        if i % 2:
            order.reverse()
        for times, env in order:
            times.append(run_once(argv, env, cwd, cpus, to_pipe)[0])
    return on, off


def triple(values, scale=1.0, digits=3):
    return "/".join(f"{v * scale:.{digits}f}" for v in (min(values), statistics.median(values),
                                                         max(values)))


def part_a(bin_dir, cpus, pairs):
    print(f"## (a) {PRINTED_MIB} MiB printed, --show-output (load {load()})")
    print("| format | to | on s (min/med/max) | off s | rate on/off (min/med/max) | goal |")
    print("|---|---|---|---|---|---|")
    env = {**DEV, "WHOLE_PROCESS_PRINT_MIB": str(PRINTED_MIB)}
    for name, extra in FORMATS.items():
        for to_pipe in (False, True):
            argv = ["./whole_print_runner"] + extra
            on, off = pair(argv, env, {**env, **OFF}, bin_dir, cpus, pairs, to_pipe)
            ratios = [b / a for a, b in zip(on, off)]
            print(f"| {name} | {'pipe' if to_pipe else 'file'} | {triple(on)} | {triple(off)} "
                  f"| {triple(ratios, digits=2)} | >= 0.90 |", flush=True)
    print(f"\n| format | peak memory, recovery on (min/med/max MiB) | off | output + 16 MiB |")
    print("|---|---|---|---|")
    for name, extra in FORMATS.items():
        argv = ["./whole_print_runner"] + extra
        peaks = {True: [], False: []}
        for _ in range(max(3, pairs // 3)):
            for on in (True, False):
                _, kib, _ = run_once(argv, env if on else {**env, **OFF}, bin_dir, cpus,
                                     watch=True)
                peaks[on].append(kib / 1024)
        print(f"| {name} | {triple(peaks[True], digits=1)} | {triple(peaks[False], digits=1)} "
              f"| {PRINTED_MIB + 16} |", flush=True)


def part_b(bin_dir, cpus, pairs):
    print(f"\n## (b) start-up, the four credential cases (load {load()})")
    on, off = pair(["./credential_config_tests"], {}, OFF, bin_dir, cpus, pairs * 5, warmup=3)
    ratios = [a / b for a, b in zip(on, off)]
    print("| on ms (min/med/max) | off ms | on/off (min/med/max) | goal |")
    print("|---|---|---|---|")
    print(f"| {triple(on, 1e3, 2)} | {triple(off, 1e3, 2)} | {triple(ratios, digits=3)} "
          f"| <= 1.05 |", flush=True)


def part_c(bin_dir, cpus, pairs):
    print(f"\n## (c) crashing cases, recovery on (load {load()})")
    small, large = [], []
    runs = max(2, pairs // 3)
    for i in range(runs):
        order = [(small, ["./whole_crash_runner", "crash_0"]), (large, ["./whole_crash_runner"])]
        if i % 2:
            order.reverse()
        for times, argv in order:
            times.append(run_once(argv, {}, bin_dir, cpus)[0])
    ratios = [b / a for a, b in zip(small, large)]
    print("| 1,000 crashes s (min/med/max) | 4,000 crashes s | 4,000 / 1,000 | goal |")
    print("|---|---|---|---|")
    print(f"| {triple(small)} | {triple(large)} | {triple(ratios, digits=2)} | <= 4.00 |",
          flush=True)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin_dir")
    parser.add_argument("--pairs", type=int, default=10)
    parser.add_argument("--cpus", default="0-2", help="the processors to pin every run to")
    parser.add_argument("--only", nargs="*", default=["a", "b", "c"])
    args = parser.parse_args(argv)
    bin_dir = pathlib.Path(args.bin_dir).resolve()
    needed = {"a": "whole_print_runner", "b": "credential_config_tests", "c": "whole_crash_runner"}
    missing = [needed[part] for part in args.only if not (bin_dir / needed[part]).exists()]
    if missing:
        sys.exit(f"recovery_cost.py: not built in {bin_dir}: {', '.join(missing)} "
                 "(cmake --build ... --target recovery_cost_benchmarks)")
    for part, function in (("a", part_a), ("b", part_b), ("c", part_c)):
        if part in args.only:
            function(bin_dir, args.cpus, args.pairs)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
