#!/usr/bin/env python3
"""After `bazel test //...`: checks that the three shards of credential_config_tests wrote their
own JUnit documents and that together they ran each of the suite's cases exactly once."""

import collections
import pathlib
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

root = pathlib.Path(__file__).resolve().parent.parent
logs = root / "bazel-testlogs" / "crates" / "service" / "credential_config_tests"
suite = root / "bazel-bin" / "crates" / "service" / "credential_config_tests"
shards = 3

listing = subprocess.run([str(suite), "--list"], check=True, capture_output=True, text=True)
expected = sorted(line[: -len(": test")] for line in listing.stdout.splitlines()
                  if line.endswith(": test"))
if len(expected) != 4:
    sys.exit(f"expected the four credential cases in the listing, found {expected}")

ran = collections.Counter()
for shard in range(1, shards + 1):
    path = logs / f"shard_{shard}_of_{shards}" / "test.xml"
    document = ElementTree.parse(path).getroot()
    suites = document.findall("testsuite")
    # The runner's own document, not the one Bazel makes up from the log of a test that wrote none.
    if len(suites) != 1 or suites[0].get("name") != "credential_config_tests":
        sys.exit(f"{path.relative_to(root)} is not the runner's JUnit document")
    names = [case.get("name") for case in suites[0].findall("testcase")]
    if not names:
        sys.exit(f"shard {shard} of {shards} ran no case")
    print(f"shard {shard} of {shards}: {', '.join(names)}")
    ran.update(names)

if sorted(ran) != expected or any(count != 1 for count in ran.values()):
    sys.exit(f"the shards ran {dict(ran)}; expected each of {expected} once")
print(f"each of the {len(expected)} cases ran in exactly one of the {shards} shards")
