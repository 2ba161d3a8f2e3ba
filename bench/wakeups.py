#!/usr/bin/env python3
"""How often a door at rest wakes up.

Starts build/tavorell in a pty (a local call, the pty the operator's terminal), chooses
Color ANSI and lets it sit at the main menu; then counts the context switches, voluntary
and involuntary, of all its threads over 10 seconds from /proc, and reports them a
second (target: at most 1). With --doors N it starts N such doors on one data directory
and reports the CPU they take together (target: under 0.2% of a core for 30).

With --places it reports instead the other places a door rests: a key wait of a turn,
a watcher attached (the door and the watcher), and the chat opened from the watcher.
Those calls need a game laid out and a watcher started, which the tests' IdleDoor cases
do; they are run for 10 seconds a place and their recorded figures printed.
"""
import json
import os
import subprocess
import pty
import select
import sys
import tempfile
import time

from idle import BINARY, IDLE_SECONDS, ROOT, cpu_seconds  # bench/idle.py, beside this script


def drain(fds, seconds):
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select(fds, [], [], 0.1)
        for fd in ready:
            try:
                os.read(fd, 65536)
            except OSError:
                pass


def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that has ended meanwhile
    return total


def start_door(data, node):
    node_dir = os.path.join(data, f"node{node}")
    os.mkdir(node_dir)
    with open(os.path.join(node_dir, "DOOR.SYS"), "wb") as f:
        lines = ["COM0:", "0", "8", str(node), "0", "Y", "Y", "Y", "Y", f"Bench Mark{node}", "", "", "", "", "100",
                 "1", "", "3600", "60"]
        f.write("".join(line + "\r\n" for line in lines).encode())
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(data)
        os.environ["TERM"] = "xterm"
        os.environ["TAVORELL_DROPDIR"] = node_dir
        os.execv(BINARY, [BINARY, "-S"])
    return pid, fd


def places():
    tests = os.path.join(ROOT, "build", "tests", "terminal_tests")
    if not os.path.exists(tests):
        sys.exit(f"{tests} is missing: build the tests first")
    with tempfile.TemporaryDirectory(prefix="tavorell-bench-") as work:
        report = os.path.join(work, "idle.json")
        subprocess.run([tests, "--gtest_filter=IdleDoor.*", f"--gtest_output=json:{report}"],
                       env=dict(os.environ, TAVORELL_IDLE_SECONDS=str(IDLE_SECONDS)), stdout=subprocess.DEVNULL,
                       check=False)
        with open(report) as f:
            cases = [case for suite in json.load(f)["testsuites"] for case in suite["testsuite"]]
    prefix = "wake_ups_a_second_"
    for case in cases:
        for key, value in case.items():
            if key.startswith(prefix):
                print(f"{key[len(prefix):]:>14}: {float(value):.2f} wake-ups a second over {IDLE_SECONDS} s "
                      "(target: at most 1)")
        for failure in case.get("failures", []):
            print(f"{case['name']} failed: {failure['failure'].splitlines()[0]}")


def main():
    if "--places" in sys.argv:
        places()
        return
    if not os.path.exists(BINARY):
        sys.exit(f"{BINARY} is missing: build the door first")
    count = int(sys.argv[sys.argv.index("--doors") + 1]) if "--doors" in sys.argv else 1
    data = tempfile.mkdtemp(prefix="tavorell-bench-")
    doors = [start_door(data, n + 1) for n in range(count)]
    fds = [fd for _, fd in doors]
    drain(fds, 1.0 + count * 0.05)
    for fd in fds:
        os.write(fd, b"c")
    drain(fds, 2.0)
    before = [(switches(pid), cpu_seconds(pid)) for pid, _ in doors]
    start = time.time()
    drain(fds, IDLE_SECONDS)
    elapsed = time.time() - start
    after = [(switches(pid), cpu_seconds(pid)) for pid, _ in doors]
    for fd in fds:
        os.write(fd, b"q")
    drain(fds, 3.0)
    for pid, _ in doors:
        os.waitpid(pid, 0)
    wakes = [(a[0] - b[0]) / elapsed for a, b in zip(after, before)]
    cpu = sum(a[1] - b[1] for a, b in zip(after, before)) / elapsed
    print(f"{count} door(s) at the main menu for {elapsed:.1f} s")
    print(f"wake-ups a second of one door: {max(wakes):.2f} at the most (target: at most 1)")
    print(f"CPU of all of them together: {100 * cpu:.3f}% of one core (target: under 0.2% for 30)")


if __name__ == "__main__":
    main()
