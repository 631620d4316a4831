#!/usr/bin/env python3
"""One program built twice, before and after a change, timed whole-process, paired and
interleaved (paired.py's method), output to /dev/null; prints a row per program with the ratio
after/before and the load average.

    before_after.py BEFORE_DIR AFTER_DIR [--pairs N] [--env NAME=VALUE ...] PROGRAM [ARG ...]...

Each PROGRAM (with its arguments, one string: "like_tiny_runner_static --flag") is looked up in
both directories. Pin it (taskset -c ...) as the figures it is compared with are pinned.
"""

import argparse
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from paired import Paired, ratio_row  # noqa: E402


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--pairs", type=int, default=30)
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args(argv)
    env = dict(item.split("=", 1) for item in args.env)
    before = pathlib.Path(args.before).resolve()
    after = pathlib.Path(args.after).resolve()
    p = Paired(str(after), args.pairs)
    print(f"load average at the start: {os.getloadavg()[0]:.1f}; "
          f"{len(os.sched_getaffinity(0))} processors; {args.pairs} pairs per row; "
          f"environment {env or 'as is'}")
    print("| program | after | before | after/before, median (middle 80 %) | |")
    print("|---|---|---|---|---|")
    for program in args.programs:
        name, *rest = program.split()
        ratio_row(program, *p.pair([str(after / name), *rest], [str(before / name), *rest],
                                   env_a=env, env_b=env), "")


if __name__ == "__main__":
    main(sys.argv[1:])
