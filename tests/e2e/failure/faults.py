"""The harness of the failure tests: runs a built program with one fault set up around it (a
shell redirection of its standard streams, an address-space limit) and checks what a function
host would see: the exit status, standard output, and one stamped line on standard error."""

import os
import re
import resource
import subprocess

STAMP = r"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d "


def redirected(argv, redirect):
    """`argv` run by a shell that applies `redirect` (as in ">/dev/full" or "<&-") to it."""
    return ["sh", "-c", 'exec "$0" "$@" ' + redirect] + argv


def limits(address_space=None):
    """A preexec function for the child: no core files (a failing row must not leave the
    document on the disk), and the given address-space limit in bytes."""
    def apply():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        if address_space is not None:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    return apply


def broken_pipe():
    """The write end of a pipe whose reader has gone away."""
    r, w = os.pipe()
    os.close(r)
    return w


class Run:
    def __init__(self, completed):
        self.status = completed.returncode
        self.out = completed.stdout
        self.log = completed.stderr
        self.lines = self.log.decode("utf-8", "replace").splitlines()


def run(argv, stdin=b"", stdout=None, address_space=None, env=None, timeout=60):
    """Runs `argv` with `stdin` written to its standard input and its outputs captured, or its
    standard output the descriptor `stdout` (closed here once the child has ended)."""
    completed = subprocess.run(argv, input=stdin,
                               stdout=subprocess.PIPE if stdout is None else stdout,
                               stderr=subprocess.PIPE, preexec_fn=limits(address_space), env=env,
                               timeout=timeout)
    if stdout is not None:
        os.close(stdout)
        completed.stdout = b""
    return Run(completed)


class FaultChecks:
    """Assertions shared by the failure tests (mixed into a unittest.TestCase)."""

    def assertStamped(self, run, private):
        """Every log line is whole and stamped and holds none of the `private` bytes."""
        self.assertTrue(run.log == b"" or run.log.endswith(b"\n"), run.log)
        for line in run.lines:
            self.assertRegex(line, "^" + STAMP + r"\S", run.log)
        for word in private:
            self.assertNotIn(word, run.log)

    def assertFailed(self, run, message, private, lines=1):
        """Status 1 (not a signal), nothing on standard output, and `lines` stamped log lines
        of which the last says `message` (a pattern)."""
        self.assertEqual(run.status, 1, run.log)
        self.assertEqual(run.out, b"")
        self.assertStamped(run, private)
        self.assertEqual(len(run.lines), lines, run.log)
        self.assertRegex(run.lines[-1][20:], "^" + message + "$")
