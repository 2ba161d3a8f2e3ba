#!/usr/bin/env python3
"""How long a caller waits for the door's first byte.

Runs build/tavorell for a remote call on a pty line (TAVORELL_COM1 names the pty) and
a bare C program that opens the same kind of line and writes one byte, 20 times each,
interleaved, and measures each from just before the exec to the first byte read on
the other side of the line. Prints the median of each, and last their ratio (target:
at most 1.2).
"""
import os
import pty
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOOR = os.environ.get("TAVORELL_BINARY", os.path.join(ROOT, "build", "tavorell"))
RUNS = int(os.environ.get("FIRST_BYTE_RUNS", "20"))

BASELINE_C = r"""
#include <fcntl.h>
#include <unistd.h>
int main(int argc, char** argv) {
    int line = open(argv[1], O_RDWR | O_NOCTTY);
    if (line < 0) return 1;
    write(line, "x", 1);
    close(line);
    return 0;
}
"""

DOOR_SYS = ["COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "Bench Mark", "SPRINGFIELD, IL", "", "", "",
            "100", "1", "", "3600", "60"]


def first_byte_seconds(argv, cwd, env):
    """Starts argv with "LINE" in it and in $TAVORELL_COM1 replaced by a new pty's name."""
    master, slave = pty.openpty()
    line = os.ttyname(slave)
    argv = [line if arg == "LINE" else arg for arg in argv]
    env = dict(env, TAVORELL_COM1=line)
    devnull = os.open(os.devnull, os.O_RDWR)
    start = time.perf_counter()
    process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=devnull, stdout=devnull, stderr=devnull,
                               close_fds=True)
    ready, _, _ = select.select([master], [], [], 10)
    elapsed = time.perf_counter() - start
    if not ready:
        sys.exit(f"{argv[0]} sent nothing within 10 s")
    os.read(master, 4096)
    process.kill()
    process.wait()
    for fd in (master, slave, devnull):
        os.close(fd)
    return elapsed


def main():
    if not os.path.exists(DOOR):
        sys.exit(f"{DOOR} is missing: build the door first")
    compiler = shutil.which("cc") or shutil.which("gcc")
    if not compiler:
        sys.exit("no C compiler for the baseline")
    work = tempfile.mkdtemp(prefix="tavorell-first-byte-")
    try:
        source, baseline = os.path.join(work, "baseline.c"), os.path.join(work, "baseline")
        with open(source, "w") as f:
            f.write(BASELINE_C)
        subprocess.run([compiler, "-O2", "-o", baseline, source], check=True)
        with open(os.path.join(work, "DOOR.SYS"), "w") as f:
            f.write("".join(line + "\r\n" for line in DOOR_SYS))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": os.environ.get("LANG", "C.UTF-8")}
        door_times, baseline_times = [], []
        for _ in range(RUNS):
            baseline_times.append(first_byte_seconds([baseline, "LINE"], work, env))
            door_times.append(first_byte_seconds([DOOR, "-S"], work, env))
        door, base = statistics.median(door_times), statistics.median(baseline_times)
        print(f"door:     median {door * 1000:.2f} ms to the first byte ({RUNS} runs)")
        print(f"baseline: median {base * 1000:.2f} ms to the first byte ({RUNS} runs)")
        print(f"ratio: {door / base:.2f} (target: at most 1.2)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
