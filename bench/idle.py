#!/usr/bin/env python3
"""How much the door costs while a caller sits at the main menu.

Starts build/tavorell in a pty as a local call, chooses Color ANSI, lets it idle at
the main menu for 10 seconds, and reports its CPU use as a percentage of one core
(target: under 1%) and its peak memory (target: under 8 MiB).
"""
import os
import pty
import select
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = os.path.join(ROOT, "build", "tavorell")
IDLE_SECONDS = 10


def drain(fd, seconds):
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                if not os.read(fd, 65536):
                    return
            except OSError:
                return


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main():
    if not os.path.exists(BINARY):
        sys.exit(f"{BINARY} is missing: build the door first")
    data = tempfile.mkdtemp(prefix="tavorell-bench-")
    with open(os.path.join(data, "DOOR.SYS"), "wb") as f:
        lines = ["COM0:", "0", "8", "1", "0", "Y", "Y", "Y", "Y", "Bench Mark", "", "", "", "", "100", "1", "",
                 "3600", "60"]
        f.write("".join(line + "\r\n" for line in lines).encode())
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(data)
        os.environ["TERM"] = "xterm"
        os.execv(BINARY, [BINARY, "-S"])
    drain(fd, 1.0)
    os.write(fd, b"c")
    drain(fd, 1.0)
    start_cpu, start = cpu_seconds(pid), time.time()
    drain(fd, IDLE_SECONDS)
    used, elapsed = cpu_seconds(pid) - start_cpu, time.time() - start
    peak = peak_kib(pid)
    os.write(fd, b"q")
    drain(fd, 3.0)
    os.waitpid(pid, 0)
    print(f"idle at the main menu for {elapsed:.1f} s")
    print(f"CPU: {100 * used / elapsed:.2f}% of one core (target: under 1%)")
    print(f"peak memory: {peak / 1024:.2f} MiB (target: under 8 MiB)")


if __name__ == "__main__":
    main()
