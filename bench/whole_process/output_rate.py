#!/usr/bin/env python3
"""Whole-process output rates of the reports beside the destination's own ceiling.

    output_rate.py BIN_DIR [--pairs N] [--sizes MIB ...] [--dir DIR]

One case prints N MiB through std::cout (whole_print_runner, WHOLE_PROCESS_PRINT_MIB) and the
run reports it in pretty (--show-output), JSON and JUnit. For each format and size the run's
whole output is first written once to a reference file; then, paired and interleaved (A B B A
...), the runner and `dd` of those same bytes (bs=1M) write them

- to a regular file in DIR (created fresh for each run), and
- through a pipe into `dd of=/dev/null bs=1M`.

Wall time runs from the start of the first process to the end of the last. The figure is the
median of the per-pair ratios dd time / runner time (1.0: the runner writes at dd's rate),
with the middle 80 % of pairs in brackets. Beside it, the same run with the output not shown
(the case printing into its capture: what the process pays and dd does not), and the rate of
the report itself: dd time / (runner time - that time).

Peak memory is that of the runner's whole process tree (the report host and its worker, when
recovery is on), largest over three runs to a file, beside the bytes printed: the sum of each
process's high-water mark (VmHWM, read every millisecond while it runs), which bounds the
tree's simultaneous peak from above, and the largest resident set wait4 reports.

--recovery on runs the default (cases in worker processes where the front end does that),
off sets TEST_RUNNER_ON_CRASH=stop; both (the default) gives a table for each.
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

DEV = {"TEST_RUNNER_DEV_CHANNEL": "1"}
MIB = 1 << 20
FORMATS = {
    "pretty --show-output": ["--show-output"],
    "json --show-output": ["-Z", "unstable-options", "--format", "json", "--show-output"],
    "junit --show-output": ["-Z", "unstable-options", "--format", "junit", "--show-output"],
}


def spread(values):
    ordered = sorted(values)
    cut = len(ordered) // 10
    middle = ordered[cut:len(ordered) - cut] if len(ordered) > 4 else ordered
    return statistics.median(ordered), middle[0], middle[-1]


def timed(commands, stdout_path=None, sample_tree=False):
    """Runs a pipeline of commands; wall seconds, the first command's peak KiB (wait4) and,
    when sampled, the sum of the high-water marks of its process tree."""
    start = time.perf_counter()
    processes = []
    previous = None
    sink = open(stdout_path, "wb") if stdout_path else None
    for index, (argv, env) in enumerate(commands):
        last = index == len(commands) - 1
        out = (sink if sink else subprocess.DEVNULL) if last else subprocess.PIPE
        process = subprocess.Popen(argv, env={**os.environ, **env}, stdin=previous,
                                   stdout=out, stderr=subprocess.DEVNULL)
        if previous is not None:
            previous.close()
        previous = process.stdout
        processes.append(process)
    sampler = TreeWatch(processes[0].pid) if sample_tree else None
    peak = 0
    tree = 0
    for index, process in enumerate(processes):
        if index == 0 and sampler:
            # Waited for without reaping, so that the last marks are read before it goes.
            os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOWAIT)
            tree = sampler.stop()
        _, _, usage = os.wait4(process.pid, 0)
        if index == 0:
            peak = usage.ru_maxrss
    if sink:
        sink.close()
    return time.perf_counter() - start, peak, max(tree, peak)


def table(runner, args, work, recovery):
    reference = work / "reference"
    destination = work / "destination"
    null_reader = (["dd", "of=/dev/null", "bs=1M", "status=none"], {})
    mode = {} if recovery == "on" else {"TEST_RUNNER_ON_CRASH": "stop"}

    print(f"\nrecovery {recovery}; load average at the start: {os.getloadavg()[0]:.1f}; "
          f"{args.pairs} pairs per row")
    print("| format | MiB | to a file: runner / dd | rate ratio (spread) | report alone | "
          "through a pipe: runner / dd | rate ratio (spread) | report alone | "
          "peak memory of the tree / bytes printed | wait4's largest |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for label, extra in FORMATS.items():
        for mib in args.sizes:
            env = {**DEV, **mode, "WHOLE_PROCESS_PRINT_MIB": str(mib)}
            run = ([runner] + extra, env)
            timed([run], reference)
            copy_to_file = (["dd", f"if={reference}", f"of={destination}", "bs=1M",
                             "status=none"], {})
            copy_to_pipe = (["dd", f"if={reference}", "bs=1M", "status=none"], {})
            # The same run with the output not shown: what printing into the capture costs,
            # which the process pays and dd does not.
            capture_only = statistics.median(
                timed([([runner], env)], destination)[0] for _ in range(args.pairs))
            rows = {}
            for dest in ("file", "pipe"):
                a = (lambda: timed([run], destination)) if dest == "file" else \
                    (lambda: timed([run, null_reader]))
                b = (lambda: timed([copy_to_file])) if dest == "file" else \
                    (lambda: timed([copy_to_pipe, null_reader]))
                a()
                b()
                ta, tb = [], []
                for i in range(args.pairs):
                    order = [(a, ta), (b, tb)] if i % 2 == 0 else [(b, tb), (a, ta)]
                    for measure, sink in order:
                        if dest == "file" and destination.exists():
                            destination.unlink()
                        sink.append(measure()[0])
                ratio, low, high = spread([y / x for x, y in zip(ta, tb)])
                alone, alone_low, alone_high = spread(
                    [y / max(x - capture_only, 1e-6) for x, y in zip(ta, tb)])
                rows[dest] = (f"{statistics.median(ta) * 1e3:.1f} / "
                              f"{statistics.median(tb) * 1e3:.1f} ms"
                              + (f" (capture only {capture_only * 1e3:.1f} ms)"
                                 if dest == "file" else ""),
                              f"{ratio:.2f}x ({low:.2f}-{high:.2f})",
                              f"{alone:.2f}x ({alone_low:.2f}-{alone_high:.2f})")
            peaks = [timed([run], destination, sample_tree=True) for _ in range(3)]
            tree = max(p[2] for p in peaks)
            largest = max(p[1] for p in peaks)
            printed = mib * MIB / 1024
            print(f"| {label} | {mib} | {' | '.join(rows['file'])} | {' | '.join(rows['pipe'])} | "
                  f"{tree / 1024:.1f} MiB: {tree / printed:.3f}x "
                  f"(+{(tree - printed) / 1024:.1f} MiB) | {largest / 1024:.1f} MiB |", flush=True)
    for path in (reference, destination):
        if path.exists():
            path.unlink()


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--pairs", type=int, default=10)
    parser.add_argument("--sizes", type=int, nargs="*", default=[1, 16, 64, 256])
    parser.add_argument("--dir", default=None, help="where the regular files go")
    parser.add_argument("--recovery", choices=["on", "off", "both"], default="both")
    args = parser.parse_args(argv)
    runner = str(pathlib.Path(args.bin_dir).resolve() / "whole_print_runner")
    work = pathlib.Path(tempfile.mkdtemp(dir=args.dir))
    for recovery in (["on", "off"] if args.recovery == "both" else [args.recovery]):
        table(runner, args, work, recovery)
    work.rmdir()


if __name__ == "__main__":
    main(sys.argv[1:])
