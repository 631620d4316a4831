#!/usr/bin/env python3
"""Times the whole-process suites on this runner and on GoogleTest side by side (hyperfine),
measures the peak memory of each, and prints the ratios against the targets.

    compare.py BIN_DIR [--quick] [--markdown FILE]

BIN_DIR holds the executables that the whole_process_benchmarks target builds. --quick runs
fewer repetitions (for a smoke test, not for figures). --markdown also writes the table there.
"""

import argparse
import json
import os
import pathlib
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

MIB = 1 << 20
PRINTED_MIB = 256
TRIVIAL_CASES = 10_000
CPU_CASES = 1_000
DEV_CHANNEL = {"TEST_RUNNER_DEV_CHANNEL": "1"}


class Bench:
    def __init__(self, bin_dir, quick):
        self.bin = pathlib.Path(bin_dir).resolve()
        self.quick = quick
        self.scratch = pathlib.Path(tempfile.mkdtemp(prefix="whole-process-"))
        self.time_tool = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None

    def exe(self, name):
        if not (self.bin / name).exists():
            sys.exit(f"missing {name} in {self.bin}: build the whole_process_benchmarks target")
        return f"./{name}"  # commands run in the binary folder, so reports show short names

    def hyperfine(self, name, commands, runs, warmup, env=None, parameters=None, rounds=3):
        """Runs hyperfine over all commands, `rounds` times with the order reversed each time so
        that a change of the machine's load during the run favours neither side; returns
        {command: statistics in seconds} over every run."""
        if self.quick:
            runs, warmup, rounds = max(2, runs // 10), min(warmup, 1), 1
        times = {}
        for round_number in range(rounds):
            order = commands if round_number % 2 == 0 else list(reversed(commands))
            export = self.scratch / f"{name}-{round_number}.json"
            argv = ["hyperfine", "--shell=none", "--style", "basic", "--warmup", str(warmup),
                    "--runs", str(max(2, runs // rounds)), "--export-json", str(export)]
            if parameters:
                argv += ["--parameter-list", parameters[0], ",".join(parameters[1])]
            argv += order
            print(f"\n==> {name}, round {round_number + 1} of {rounds}", flush=True)
            subprocess.run(argv, check=True, env={**os.environ, **(env or {})}, cwd=self.bin)
            for result in json.loads(export.read_text())["results"]:
                times.setdefault(result["command"], []).extend(result["times"])
        return {
            command: {
                "mean": statistics.mean(values),
                "median": statistics.median(values),
                "min": min(values),
            }
            for command, values in times.items()
        }

    def peak_kib(self, command, env=None, repeats=3):
        """The largest resident set of the command over a few runs, in KiB."""
        argv = command.split()
        full_env = {**os.environ, **(env or {})}
        peaks = []
        for _ in range(1 if self.quick else repeats):
            if self.time_tool:
                done = subprocess.run([self.time_tool, "-f", "%M"] + argv, env=full_env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                      text=True, cwd=self.bin)
                peaks.append(int(done.stderr.strip().splitlines()[-1]))
            else:
                with open(os.devnull, "wb") as null:
                    child = subprocess.Popen(argv, env=full_env, stdout=null, cwd=self.bin)
                    _, _, usage = os.wait4(child.pid, 0)
                    child.returncode = 0
                peaks.append(usage.ru_maxrss)  # KiB on Linux
        return max(peaks)

    def case_exec_time(self, command, env):
        """The execution time that the runner's JSON report gives for the one case, seconds."""
        best = None
        for _ in range(1 if self.quick else 3):
            done = subprocess.run(command.split(), env={**os.environ, **env},
                                  stdout=subprocess.PIPE, check=True, text=True, cwd=self.bin)
            for line in done.stdout.splitlines():
                event = json.loads(line)
                if event.get("type") == "test" and "exec_time" in event:
                    best = event["exec_time"] if best is None else min(best, event["exec_time"])
        return best


def processors():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def machine_description():
    cpu = platform.processor() or platform.machine()
    try:
        for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    memory = ""
    try:
        match = re.search(r"MemTotal:\s+(\d+) kB", pathlib.Path("/proc/meminfo").read_text())
        if match:
            memory = f", {int(match.group(1)) / (1 << 20):.0f} GiB"
    except OSError:
        pass
    load = ""
    if hasattr(os, "getloadavg"):
        load = f", load average {os.getloadavg()[0]:.1f} at the start"
    return (f"{cpu}, {processors()} logical processors{memory}; {platform.system()} "
            f"{platform.release()}{load}")


def ms(seconds):
    return f"{seconds * 1e3:.1f} ms"


def ms_range(stats):
    """Median and fastest run: on a shared machine the fastest shows what the code costs."""
    return f"{stats['median'] * 1e3:.1f} ms (min {stats['min'] * 1e3:.1f})"


def mib_text(kib):
    return f"{kib / 1024:.1f} MiB"


def verdict(ok):
    return "met" if ok else "MISSED"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bin_dir")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--markdown")
    args = parser.parse_args(argv[1:])
    if shutil.which("hyperfine") is None:
        sys.exit("hyperfine is needed (Debian: apt-get install hyperfine)")

    bench = Bench(args.bin_dir, args.quick)
    machine = machine_description()
    cpus = processors()
    rows = []  # (scenario, runner, googletest, ratio, target, verdict)

    # (a) The real suite: start-up and four cases.
    ours = bench.exe("credential_config_tests")
    theirs = bench.exe("whole_credential_gtest")
    timed = bench.hyperfine("credential", [ours, theirs], runs=1000, warmup=50)
    a_ratio = timed[ours]["median"] / timed[theirs]["median"]
    rows.append(("(a) the four credential cases, wall",
                 ms_range(timed[ours]), ms_range(timed[theirs]), f"{a_ratio:.2f}x",
                 "<= 0.90x", verdict(a_ratio <= 0.90)))
    rows.append(("(a) peak memory", mib_text(bench.peak_kib(ours)),
                 mib_text(bench.peak_kib(theirs)), "", "", ""))

    # (b) 10,000 trivial cases against the floor of one thread per case.
    ours = bench.exe("whole_trivial_runner")
    theirs = bench.exe("whole_trivial_gtest")
    floor = bench.exe("whole_thread_floor") + f" {TRIVIAL_CASES}"
    serial = ours + " --test-threads 1"
    timed = bench.hyperfine("trivial", [ours, serial, theirs, floor], runs=21, warmup=2)
    per_case = timed[ours]["median"] / TRIVIAL_CASES
    per_case_serial = timed[serial]["median"] / TRIVIAL_CASES
    floor_case = timed[floor]["median"] / TRIVIAL_CASES
    gtest_case = timed[theirs]["median"] / TRIVIAL_CASES
    b_ratio = per_case / floor_case
    rows.append(("(b) 10,000 trivial cases, per case (floor: thread on an owned stack + writes)",
                 f"{per_case * 1e6:.1f} us", f"{gtest_case * 1e6:.1f} us",
                 f"{b_ratio:.2f}x floor ({floor_case * 1e6:.1f} us)", "<= 1.20x floor",
                 verdict(b_ratio <= 1.20)))
    rows.append(("(b) the same with --test-threads 1, per case",
                 f"{per_case_serial * 1e6:.1f} us", "", f"{per_case_serial / floor_case:.2f}x floor",
                 "", ""))
    ours_peak, theirs_peak = bench.peak_kib(ours), bench.peak_kib(theirs)
    rows.append(("(b) peak memory", mib_text(ours_peak), mib_text(theirs_peak),
                 f"{ours_peak / theirs_peak:.2f}x", "< GoogleTest", verdict(ours_peak < theirs_peak)))

    # (c) 1,000 cases of about a millisecond: how well they spread over the processors.
    # The machine's own floor: a thread per processor working through the same cases.
    ours = bench.exe("whole_cpu_runner")
    theirs = bench.exe("whole_cpu_gtest")
    floor = bench.exe("whole_parallel_floor")
    timed = bench.hyperfine("cpu", [ours, theirs, floor], runs=15, warmup=1)
    speedup = timed[theirs]["median"] / timed[ours]["median"]
    wanted = 0.8 * cpus
    rows.append((f"(c) 1,000 cases of ~1 ms, wall ({cpus} processors)",
                 ms_range(timed[ours]), ms_range(timed[theirs]),
                 f"{speedup:.1f}x faster", f">= {wanted:.1f}x faster", verdict(speedup >= wanted)))
    floor_speedup = timed[theirs]["median"] / timed[floor]["median"]
    rows.append(("(c) the machine's floor: a thread per processor, no thread per case",
                 ms_range(timed[floor]), "", f"{floor_speedup:.1f}x faster",
                 f"runner at {timed[ours]['median'] / timed[floor]['median']:.2f}x the floor", ""))
    rows.append(("(c) peak memory", mib_text(bench.peak_kib(ours)),
                 mib_text(bench.peak_kib(theirs)), "", "", ""))

    # (d) One case printing through std::cout: capture, then each report's encoding. Every
    # size runs with the same binaries; the cost of a size is its time minus the 0 MiB run.
    ours = bench.exe("whole_print_runner")
    theirs = bench.exe("whole_print_gtest")
    sized = "env WHOLE_PROCESS_PRINT_MIB={mib} "  # env is found on PATH, the suites in cwd
    formats = {
        "capture only (pretty, output not shown)": "",
        "pretty --show-output": " --show-output",
        "junit --show-output": " -Z unstable-options --format junit --show-output",
        "json --show-output": " -Z unstable-options --format json --show-output",
    }
    commands = {label: sized + ours + flags for label, flags in formats.items()}
    commands["GoogleTest (prints straight to stdout)"] = sized + theirs
    sizes = ["0", "1", "16", "64", str(PRINTED_MIB)]
    timed = bench.hyperfine("print", list(commands.values()), runs=6, warmup=1, env=DEV_CHANNEL,
                            parameters=("mib", sizes))

    def wall(label, mib):
        return timed[commands[label].replace("{mib}", str(mib))]["median"]

    capture_label = "capture only (pretty, output not shown)"
    linear_rows = []
    for label in formats:
        per_mib = []
        for mib in sizes[1:]:
            base = wall(capture_label, mib) if label != capture_label else wall(label, 0)
            per_mib.append((wall(label, mib) - base) / int(mib))
        linear_rows.append((label, per_mib))

    printed = PRINTED_MIB * MIB
    capture_cost = wall(capture_label, PRINTED_MIB) - wall(capture_label, 0)
    capture_rate = printed / capture_cost
    in_case = bench.case_exec_time(
        ours + " -Z unstable-options --format json --report-time", DEV_CHANNEL)
    rows.append((f"(d) capture of {PRINTED_MIB} MiB, whole process (minus the 0 MiB run)",
                 f"{capture_rate / 1e9:.2f} GB/s ({ms(capture_cost)})",
                 ms(wall("GoogleTest (prints straight to stdout)", PRINTED_MIB)),
                 "", ">= 1.00 GB/s", verdict(capture_rate >= 1e9)))
    if in_case:
        in_case_rate = printed / in_case
        rows.append((f"(d) capture of {PRINTED_MIB} MiB, the case's own time (--report-time)",
                     f"{in_case_rate / 1e9:.2f} GB/s ({ms(in_case)})", "", "", ">= 1.00 GB/s",
                     verdict(in_case_rate >= 1e9)))
    for label in ("pretty --show-output", "junit --show-output", "json --show-output"):
        cost = wall(label, PRINTED_MIB) - wall(capture_label, PRINTED_MIB)
        rate = printed / cost if cost > 0 else float("inf")
        target = "" if label.startswith("pretty") else ">= 500 MB/s"
        met = "" if not target else verdict(rate >= 500e6)
        rows.append((f"(d) {label}: report of {PRINTED_MIB} MiB (minus capture)",
                     f"{rate / 1e6:.0f} MB/s ({ms(cost)})", "", "", target, met))
    for label, command in commands.items():
        env = {**DEV_CHANNEL, "WHOLE_PROCESS_PRINT_MIB": str(PRINTED_MIB)}
        peak = bench.peak_kib(command.replace(sized, ""), env=env)
        rows.append((f"(d) peak memory, {label}", mib_text(peak), "", "", "", ""))

    lines = [f"Machine: {machine}", "",
             "| scenario | runner | GoogleTest | ratio | target | |",
             "|---|---|---|---|---|---|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    lines += ["", "Cost per MiB printed (ms), by output size; the same at every size means linear:",
              "", "| | " + " | ".join(f"{mib} MiB" for mib in sizes[1:]) + " |",
              "|---|" + "---|" * (len(sizes) - 1)]
    for label, per_mib in linear_rows:
        lines.append(f"| {label} | " + " | ".join(f"{v * 1e3:.2f}" for v in per_mib) + " |")
    text = "\n".join(lines) + "\n"
    print("\n" + text)
    if args.markdown:
        pathlib.Path(args.markdown).write_text(text)
    shutil.rmtree(bench.scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
