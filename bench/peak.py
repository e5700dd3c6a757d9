#!/usr/bin/env python3
"""Runs programs on input files and reports, for each run, the peak resident set (the largest
resident set of the process, from GNU time) and the wall-clock time. Each run reads its input
from the file and writes to /dev/null, under a cap on address space and on time, so that a
program that needs gigabytes for a crafted shape fails instead of taking the memory of
everyone else on the machine.

GNU time starts the program: the kernel counts the memory of the process that forked and then
exec'd the program in the program's peak, and time's is a fraction of a megabyte where this
script's is ten.

Usage: peak.py [--runs N] [--cap-mb MB] [--timeout S] -p NAME=PROGRAM... INPUT_DIR INPUT...
Prints one line per run: NAME INPUT BYTES PEAK_KB SECONDS STATUS (ok, failed or timeout).
"""

import argparse
import os
import resource
import signal
import subprocess
import tempfile
import time


def kill_program(time_pid):
    """Kills the program that time runs, so that time reaps it, then anything left in the
    session."""
    try:
        with open("/proc/%d/task/%d/children" % (time_pid, time_pid)) as f:
            for pid in f.read().split():
                os.kill(int(pid), signal.SIGKILL)
        os.waitid(os.P_PID, time_pid, os.WEXITED | os.WNOWAIT)
    except (OSError, ValueError):
        os.killpg(time_pid, signal.SIGKILL)


def run(program, path, cap, timeout):
    """Peak resident set in KB, seconds and status of one run."""
    def limit():  # inherited by the program that time starts
        resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
    with open(path, "rb") as stdin, tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M %x", "-o", report.name, program],
                                 stdin=stdin, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, preexec_fn=limit,
                                 start_new_session=True)
        try:
            child.wait(timeout)
            status = None
        except subprocess.TimeoutExpired:
            kill_program(child.pid)
            child.wait()
            status = "timeout"
        seconds = time.perf_counter() - start
        # time's last line is ours; a line before it says when a signal ended the program
        lines = [line for line in report.read().splitlines() if line.strip()]
    kb, code = lines[-1].split() if lines else ("0", "-1")
    signalled = any(line.startswith("Command terminated by signal") for line in lines)
    return int(kb), seconds, status or ("ok" if code == "0" and not signalled else "failed")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--runs", type=int, default=1)
    p.add_argument("--cap-mb", type=int, default=4096)
    p.add_argument("--timeout", type=float, default=120)
    p.add_argument("-p", "--program", action="append", required=True, help="NAME=PROGRAM")
    p.add_argument("inputs", help="the folder of the inputs, NAME.md each")
    p.add_argument("names", nargs="+")
    args = p.parse_args()
    for name in args.names:
        path = os.path.join(args.inputs, name + ".md")
        for label, program in (a.split("=", 1) for a in args.program):
            for _ in range(args.runs):
                kb, seconds, status = run(program, path, args.cap_mb << 20, args.timeout)
                print("%s %s %d %d %.4f %s" % (label, name, os.path.getsize(path), kb, seconds,
                                               status), flush=True)


if __name__ == "__main__":
    main()
