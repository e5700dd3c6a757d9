#!/usr/bin/env python3
"""The command line of the programs and tools that read their input on standard input: --help
and --version answer on standard output with status 0, and any other argument is an error with
a usage line on standard error and status 2, before standard input is read.

Usage: command_line.py VERSION PROGRAM...
"""

import os
import subprocess
import sys
import unittest

VERSION = None
PROGRAMS = []


class CommandLine(unittest.TestCase):
    def run_with(self, program, args):
        # Standard input is a pipe left open: a program that read it would wait until the
        # timeout.
        r, w = os.pipe()
        try:
            return subprocess.run([program] + args, stdin=r, capture_output=True, timeout=20)
        finally:
            os.close(r)
            os.close(w)

    def test_answers(self):
        for program in PROGRAMS:
            name = os.path.basename(program)
            usage = f"usage: {name} [--help | --version] < "
            with self.subTest(name, args="--help"):
                run = self.run_with(program, ["--help"])
                self.assertEqual((run.returncode, run.stderr), (0, b""))
                self.assertTrue(run.stdout.decode().startswith(usage), run.stdout)
                self.assertIn(b"--version", run.stdout)
            with self.subTest(name, args="--version"):
                run = self.run_with(program, ["--version"])
                self.assertEqual((run.returncode, run.stderr), (0, b""))
                self.assertEqual(run.stdout, f"{name} {VERSION}\n".encode())

    def test_usage_errors(self):
        cases = [
            (["README.md"], "README.md"),
            (["-"], "-"),
            (["--help", "x"], "x"),
            (["--version", "--help"], "--help"),
            (["--HELP"], "--HELP"),
            ([""], ""),
        ]
        for program in PROGRAMS:
            name = os.path.basename(program)
            for args, unexpected in cases:
                with self.subTest(name, args=args):
                    run = self.run_with(program, args)
                    self.assertEqual((run.returncode, run.stdout), (2, b""))
                    lines = run.stderr.decode().splitlines()
                    self.assertEqual(lines[0], f"{name}: unexpected argument: {unexpected}")
                    self.assertTrue(lines[1].startswith(f"usage: {name} [--help | --version] < "))
                    self.assertEqual(len(lines), 2)


def main():
    global VERSION, PROGRAMS
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    VERSION = sys.argv[1]
    PROGRAMS = [os.path.abspath(p) for p in sys.argv[2:]]
    prog = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if prog.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
