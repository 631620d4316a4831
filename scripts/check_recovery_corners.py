#!/usr/bin/env python3
"""Crash recovery in the corners, on one build: every case one result, whatever ends a worker.

    check_recovery_corners.py BIN_DIR [--rounds N]

For the suites whose cases crash, end their process, fork or are killed (fixture_crash_mix,
fixture_worker_deaths), with 1 and 8 workers, in pretty, JSON, JUnit and with XML_OUTPUT_FILE
and a timeline beside them, each run must give:

- every selected case exactly one result, and the summary's counts equal to those results;
- status 101 (some cases fail);
- a whole JUnit document (standard output and the XML file) with one <testcase> a case;
- nothing left in the run's directory but the finished report files.

Then signals at random moments (SIGINT, SIGTERM, SIGHUP, SIGQUIT): the run ends by that signal
(or finishes first with 101), and no partial file is left. Prints one line per check and a
last line "N problems"; exits 1 when there is any.
"""

import argparse
import json
import os
import pathlib
import random
import re
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

DEV = {"TEST_RUNNER_DEV_CHANNEL": "1"}
SUITES = ["fixture_crash_mix", "fixture_worker_deaths"]
RESULT = re.compile(r"^test (\S+) \.\.\. (ok|FAILED|ignored)", re.M)
SUMMARY = re.compile(r"test result: \w+\. (\d+) passed; (\d+) failed; (\d+) ignored")


def listed(binary):
    out = subprocess.run([binary, "--list"], capture_output=True, text=True, check=False).stdout
    return [line.split(": ")[0] for line in out.splitlines() if line.endswith(": test")]


def run(binary, arguments, directory, environment=None, timeout=120):
    env = {**os.environ, **DEV, **(environment or {})}
    return subprocess.run([binary, *arguments], cwd=directory, env=env, capture_output=True,
                          timeout=timeout, check=False)


def check_pretty(out, names):
    results = RESULT.findall(out)
    counts = {}
    for name, _ in results:
        counts[name] = counts.get(name, 0) + 1
    problems = [f"{name}: {counts.get(name, 0)} results" for name in names
                if counts.get(name, 0) != 1]
    summary = SUMMARY.search(out)
    if not summary:
        problems.append("no summary")
    else:
        passed, failed, ignored = map(int, summary.groups())
        kinds = [kind for _, kind in results]
        if (passed, failed, ignored) != (kinds.count("ok"), kinds.count("FAILED"),
                                         kinds.count("ignored")):
            problems.append(f"summary {summary.group(0)!r} against the lines")
    return problems


def check_json(out, names):
    problems = []
    counts = {}
    finished = None
    for line in out.splitlines():
        try:
            event = json.loads(line)
        except json.JSONDecodeError:
            problems.append(f"not JSON: {line[:80]!r}")
            continue
        if event.get("type") == "test" and event.get("event") != "started":
            counts[event["name"]] = counts.get(event["name"], 0) + 1
        if event.get("type") == "suite" and event.get("event") in ("ok", "failed"):
            finished = event
    problems += [f"{name}: {counts.get(name, 0)} results" for name in names
                 if counts.get(name, 0) != 1]
    if finished is None:
        problems.append("no suite end")
    elif finished.get("passed", 0) + finished.get("failed", 0) + finished.get("ignored", 0) \
            != sum(counts.values()):
        problems.append("suite counts against the results")
    return problems


def skipped_in(text):
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError:
        return set()
    return {case.get("name") for case in root.iter("testcase") if case.find("skipped") is not None}


def check_junit(text, names, what):
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        return [f"{what}: not a whole document ({error})"]
    cases = [case.get("name") for case in root.iter("testcase")]
    return [f"{what}: {name}: {cases.count(name)} testcases" for name in names
            if cases.count(name) != 1]


def formats():
    yield "pretty", []
    yield "json", ["-Z", "unstable-options", "--format", "json"]
    yield "junit", ["-Z", "unstable-options", "--format", "junit"]


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--rounds", type=int, default=20, help="runs with a random signal")
    args = parser.parse_args(argv)
    bin_dir = pathlib.Path(args.bin_dir).resolve()
    problems = 0

    def report(label, found):
        nonlocal problems
        problems += len(found)
        print(f"{'ok  ' if not found else 'BAD '} {label}" +
              "".join(f"\n       {item}" for item in found[:10]), flush=True)

    for suite in SUITES:
        binary = str(bin_dir / suite)
        names = listed(binary)
        for workers in ("1", "8"):
            for kind, flags in formats():
                with tempfile.TemporaryDirectory() as directory:
                    xml_file = pathlib.Path(directory) / "report.xml"
                    timeline = pathlib.Path(directory) / "timeline.svg"
                    done = run(binary, ["--test-threads", workers, *flags], directory,
                               {"XML_OUTPUT_FILE": str(xml_file),
                                "TEST_RUNNER_TIMELINE": str(timeline)})
                    out = done.stdout.decode("utf-8", "replace")
                    ci_file = xml_file.read_text() if xml_file.exists() else ""
                    found = []
                    if done.returncode != 101:
                        found.append(f"status {done.returncode}")
                    if kind == "pretty":
                        found += check_pretty(out, names)
                    elif kind == "json":
                        found += check_json(out, names)
                    else:
                        # The JUnit report leaves ignored cases out; the CI file has them.
                        shown = [name for name in names if name not in skipped_in(ci_file)]
                        found += check_junit(out, shown, "standard output")
                    found += check_junit(ci_file, names, "XML_OUTPUT_FILE")
                    left = sorted(set(os.listdir(directory)) - {"report.xml", "timeline.svg"})
                    if left:
                        found.append(f"left behind: {left}")
                    report(f"{suite}, {workers} worker(s), {kind}", found)

    binary = str(bin_dir / "fixture_crash_mix")
    bad = []
    signals = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT]
    for round_number in range(args.rounds):
        chosen = signals[round_number % len(signals)]
        with tempfile.TemporaryDirectory() as directory:
            env = {**os.environ, "XML_OUTPUT_FILE": str(pathlib.Path(directory) / "r.xml"),
                   "TEST_RUNNER_TIMELINE": str(pathlib.Path(directory) / "t.svg")}
            process = subprocess.Popen([binary, "--test-threads", "8"], cwd=directory, env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(random.uniform(0.0, 0.8))
            process.send_signal(chosen)
            try:
                status = process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                bad.append(f"{chosen.name}: still running 30 s after the signal")
                continue
            if status not in (-chosen, 101):
                bad.append(f"{chosen.name}: status {status}")
            partial = [name for name in os.listdir(directory) if "partial" in name]
            if partial:
                bad.append(f"{chosen.name}: left {partial}")
    report(f"{args.rounds} signals at random moments", bad)
    print(f"{problems} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
