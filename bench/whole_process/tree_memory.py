"""Peak memory of a process tree, sampled from /proc while it runs (for the benchmark scripts).

The kernel keeps each process's high-water mark of resident memory (VmHWM); the sum over the
tree's processes is never less than the tree's largest resident set at any moment.
"""

import os
import threading


def descendants(pid):
    """The processes below pid, from /proc's child lists, as they are now."""
    found, pending = [], [pid]
    while pending:
        current = pending.pop()
        try:
            tasks = os.listdir(f"/proc/{current}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{current}/task/{task}/children") as children:
                    for child in children.read().split():
                        found.append(int(child))
                        pending.append(int(child))
            except OSError:
                pass
    return found


def high_water_kib(pid):
    """The process's high-water mark in KiB; 0 once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return 0


class TreeWatch:
    """Keeps the latest high-water mark of each process of a running tree until stopped: the
    root's too, or only those below it (when the root's comes from wait4)."""

    def __init__(self, pid, with_root=True, interval=0.001):
        self.pid = pid
        self.with_root = with_root
        self.interval = interval
        self.peaks = {}
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def watch(self):
        while not self.done.is_set():
            members = descendants(self.pid) + ([self.pid] if self.with_root else [])
            for member in members:
                kib = high_water_kib(member)
                if kib > self.peaks.get(member, 0):
                    self.peaks[member] = kib
            self.done.wait(self.interval)

    def stop(self):
        """The sum of the marks, in KiB."""
        self.done.set()
        self.thread.join()
        return sum(self.peaks.values())
