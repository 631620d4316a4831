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
with the middle 80 % of pairs in brackets. Peak memory is the runner's largest resident set
(wait4) over three runs to a file, beside the bytes printed. Beside the file row: the median
time of the same run with the output not shown (the case printing into its capture).
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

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


def timed(commands, stdout_path=None):
    """Runs a pipeline of commands; wall seconds and the first command's peak KiB."""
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
    peak = 0
    for index, process in enumerate(processes):
        _, _, usage = os.wait4(process.pid, 0)
        if index == 0:
            peak = usage.ru_maxrss
    if sink:
        sink.close()
    return time.perf_counter() - start, peak


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--pairs", type=int, default=10)
    parser.add_argument("--sizes", type=int, nargs="*", default=[1, 16, 64, 256])
    parser.add_argument("--dir", default=None, help="where the regular files go")
    args = parser.parse_args(argv)
    runner = str(pathlib.Path(args.bin_dir).resolve() / "whole_print_runner")
    work = pathlib.Path(tempfile.mkdtemp(dir=args.dir))
    reference = work / "reference"
    destination = work / "destination"
    null_reader = (["dd", "of=/dev/null", "bs=1M", "status=none"], {})

    print(f"load average at the start: {os.getloadavg()[0]:.1f}; {args.pairs} pairs per row")
    print("| format | MiB | to a file: runner / dd | rate ratio (spread) | through a pipe: "
          "runner / dd | rate ratio (spread) | peak memory / bytes printed |")
    print("|---|---|---|---|---|---|---|")
    for label, extra in FORMATS.items():
        for mib in args.sizes:
            env = {**DEV, "WHOLE_PROCESS_PRINT_MIB": str(mib)}
            run = ([runner] + extra, env)
            timed([run], reference)
            copy_to_file = (["dd", f"if={reference}", f"of={destination}", "bs=1M",
                             "status=none"], {})
            copy_to_pipe = (["dd", f"if={reference}", "bs=1M", "status=none"], {})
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
                rows[dest] = (f"{statistics.median(ta) * 1e3:.1f} / "
                              f"{statistics.median(tb) * 1e3:.1f} ms",
                              f"{ratio:.2f}x ({low:.2f}-{high:.2f})")
            # The same run with the output not shown: what printing into the capture costs,
            # which the process pays and dd does not.
            capture_only = statistics.median(
                timed([([runner], env)], destination)[0] for _ in range(args.pairs))
            rows["file"] = (rows["file"][0] + f" (capture only {capture_only * 1e3:.1f} ms)",
                            rows["file"][1])
            peak = max(timed([run], destination)[1] for _ in range(3))
            printed = mib * MIB / 1024
            print(f"| {label} | {mib} | {rows['file'][0]} | {rows['file'][1]} | "
                  f"{rows['pipe'][0]} | {rows['pipe'][1]} | {peak / 1024:.1f} MiB: "
                  f"{peak / printed:.3f}x |", flush=True)
    for path in (reference, destination):
        if path.exists():
            path.unlink()
    work.rmdir()


if __name__ == "__main__":
    main(sys.argv[1:])
