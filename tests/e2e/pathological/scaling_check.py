#!/usr/bin/env python3
"""Times a program on the adversarial input families at n, 2n and 4n bytes and fails when one
of them grows faster than linearly or costs far more than ordinary Markdown of the same size.

The families come from families.py beside this script (or the module given by --families). Each
run gets its input on standard input and its output goes to a scratch file; a run's time is its
CPU time (user and system), the best of --repeat runs, less the program's time on empty input.
A family fails when:
  - a run exceeds --timeout seconds or exits with a status other than 0;
  - t(4n) / t(n) exceeds --max-growth (4 is linear, 16 quadratic), judged only once t(n) is
    above the noise floor, since small sizes measure start-up rather than growth;
  - t(4n) exceeds --max-vs-baseline times the baseline_mixed family's t(4n) (or the noise
    floor, if that is larger); --max-vs-baseline 0 leaves this check out.
The last line reads "P passed, F failed"; the exit status is 1 when F > 0.

Usage: scaling_check.py --n N [options] PROGRAM
"""

import argparse
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import threading

BASELINE = "baseline_mixed"


def load_families(path):
    found = importlib.util.spec_from_file_location("families", path)
    module = importlib.util.module_from_spec(found)
    sys.modules["families"] = module  # its dataclasses look their module up by name
    found.loader.exec_module(module)
    return module.FAMILIES


def run_once(program, in_path, out_path, timeout):
    """Seconds for one run, or a failure text. The wait blocks and a timer kills the run on
    timeout: a wait with a timeout polls, and its sleeps would quantise the times."""
    expired = threading.Event()

    def expire(proc):
        expired.set()
        proc.kill()

    with open(in_path, "rb") as fin, open(out_path, "wb") as fout:
        proc = subprocess.Popen([program], stdin=fin, stdout=fout, stderr=subprocess.DEVNULL)
        timer = threading.Timer(timeout, expire, args=(proc,))
        timer.start()
        # The run's CPU time, not the wall clock: on a loaded machine a run may wait longer for
        # a core than it works, and the waits would decide the growth.
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = rc = os.waitstatus_to_exitcode(status)
        elapsed = usage.ru_utime + usage.ru_stime
        timer.cancel()
    if expired.is_set():
        return None, "timeout after %gs" % timeout
    if rc != 0:
        return None, ("signal %d" % -rc) if rc < 0 else ("exit status %d" % rc)
    return elapsed, None


def output_size(scratch):
    return os.path.getsize(os.path.join(scratch, "out"))


def best_time(program, data, scratch, args):
    in_path = os.path.join(scratch, "in")
    out_path = os.path.join(scratch, "out")
    with open(in_path, "wb") as f:
        f.write(data)
    best = None
    for _ in range(args.repeat):
        t, err = run_once(program, in_path, out_path, args.timeout)
        if err:
            return None, err
        best = t if best is None else min(best, t)
    return best, None


def measure(program, families, names, scratch, args):
    """Per family: (input bytes at n, [net times at n, 2n, 4n], output bytes at 4n, failure
    text or None)."""
    startup, err = best_time(program, b"", scratch, argparse.Namespace(
        repeat=max(args.repeat, 5), timeout=args.timeout))
    if err:
        sys.exit("%s fails on empty input: %s" % (program, err))
    rows = {}
    for name in names:
        build = families[name].build
        times, failure = [], None
        for size in (args.n, 2 * args.n, 4 * args.n):
            t, err = best_time(program, build(size), scratch, args)
            if err:
                failure = "%s at n=%d" % (err, size)
                break
            times.append(max(t - startup, 0.0))
        rows[name] = (len(build(args.n)), times, output_size(scratch), failure)
        if args.progress:
            print("  %s %s" % (name, failure or " ".join("%.3f" % t for t in times)),
                  file=sys.stderr)
    return startup, rows


def judge(rows, args):
    """Per family: (growth or None, times baseline's t(4n) or None, verdict text, failed)."""
    base = rows[BASELINE][1]
    base4 = max(base[2], args.noise) if len(base) == 3 else None
    verdicts = {}
    for name, (_, times, _, failure) in rows.items():
        if failure:
            verdicts[name] = (None, None, "FAIL: " + failure, True)
            continue
        growth = times[2] / times[0] if times[0] >= args.noise else None
        versus = times[2] / base4 if base4 else None
        problems = []
        if growth is not None and growth > args.max_growth:
            problems.append("grows %.1fx from n to 4n" % growth)
        if versus is not None and args.max_vs_baseline and versus > args.max_vs_baseline:
            problems.append("%.1fx the baseline" % versus)
        if problems:
            verdicts[name] = (growth, versus, "FAIL: " + ", ".join(problems), True)
        else:
            verdicts[name] = (growth, versus, "ok" if growth is not None else "ok (too fast)", False)
    return verdicts


def size_text(b):
    for unit, div in (("M", 1 << 20), ("K", 1 << 10)):
        if b >= div:
            return "%.1f%s" % (b / div, unit)
    return str(b)


def report(program, startup, rows, verdicts, args):
    head = ["family", "in(n)", "t(n) s", "t(2n) s", "t(4n) s", "4n/n", "vs baseline", "out(4n)",
            "verdict"]
    table = []
    for name, (size, times, out4, failure) in rows.items():
        growth, versus, verdict, _ = verdicts[name]
        cells = ["%.3f" % t for t in times] + ["-"] * (3 - len(times))
        table.append([name, size_text(size)] + cells +
                     ["-" if growth is None else "%.1f" % growth,
                      "-" if versus is None else "%.2f" % versus,
                      "-" if failure else size_text(out4), verdict])
    print("program: %s   n = %d   start-up %.4f s (subtracted)   limits: growth %.1f, "
          "vs baseline %.1f" % (program, args.n, startup, args.max_growth, args.max_vs_baseline))
    if args.format == "md":
        print()
        print("| " + " | ".join(head) + " |")
        print("|" + "|".join("---" for _ in head) + "|")
        for r in table:
            print("| " + " | ".join(r) + " |")
    else:
        widths = [max(len(x) for x in col) for col in zip(head, *table)]
        for r in [head] + table:
            print("  ".join(x.ljust(w) for x, w in zip(r, widths)).rstrip())
    failed = sum(1 for v in verdicts.values() if v[3])
    print("%d passed, %d failed" % (len(verdicts) - failed, failed))
    return 1 if failed else 0


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("program")
    p.add_argument("--families", default=os.path.join(os.path.dirname(__file__), "families.py"),
                   help="path of the families module (default: families.py beside this script)")
    p.add_argument("--n", type=int, required=True)
    p.add_argument("--repeat", type=int, default=3, help="runs per size, best kept")
    p.add_argument("--timeout", type=float, default=20.0, help="seconds per run")
    p.add_argument("--noise", type=float, default=0.005,
                   help="net seconds below which a time says nothing about growth")
    p.add_argument("--max-growth", type=float, default=5.0)
    p.add_argument("--max-vs-baseline", type=float, default=3.0)
    p.add_argument("--only", help="regular expression on family names")
    p.add_argument("--format", choices=("text", "md"), default="text")
    p.add_argument("--progress", action="store_true")
    args = p.parse_args()

    families = load_families(args.families)
    names = [n for n in families if not args.only or re.search(args.only, n) or n == BASELINE]
    with tempfile.TemporaryDirectory(prefix="scaling-") as scratch:
        startup, rows = measure(args.program, families, names, scratch, args)
    return report(args.program, startup, rows, judge(rows, args), args)


if __name__ == "__main__":
    sys.exit(main())
