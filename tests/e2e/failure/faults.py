"""The harness of the failure tests: runs a built program with one fault set up around it (a
shell redirection of its standard streams, an address-space limit) and checks what a function
host would see: the exit status, standard output, and one stamped line on standard error."""

import os
import re
import resource
import signal
import socket
import subprocess
import tempfile
import time

STAMP = r"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d "


def redirected(argv, redirect):
    """`argv` run by a shell that applies `redirect` (as in ">/dev/full" or "<&-") to it."""
    return ["sh", "-c", 'exec "$0" "$@" ' + redirect] + argv


def limits(address_space=None, file_size=None):
    """A preexec function for the child: no core files (a failing row must not leave the
    document on the disk), and the given address-space and file-size limits in bytes."""
    def apply():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        if address_space is not None:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
        if file_size is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))
    return apply


def regular_file():
    """A descriptor of a new, empty regular file that is gone once closed."""
    with tempfile.TemporaryFile() as f:
        return os.dup(f.fileno())


def record_socket(kind, data):
    """The reading end of a local socket of type `kind` that holds `data` as one record (one
    write, for a stream socket) and whose writer has shut down."""
    ours, theirs = socket.socketpair(socket.AF_UNIX, kind)
    ours.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 * len(data) + 65536)
    ours.sendall(data)
    ours.shutdown(socket.SHUT_WR)
    ours.close()
    return theirs.detach()


def crash_leaves_no_core(argv, timeout=20):
    """Starts `argv` with cores allowed and standard input a pipe left open, so that it waits
    for its request; once its core-size limit reads 0 (the program has set itself up) kills it
    with SIGSEGV. Returns (whether the limit read 0, whether a core was dumped, the files the
    run left in its working folder)."""
    with tempfile.TemporaryDirectory() as d:
        def allow_cores():
            resource.setrlimit(resource.RLIMIT_CORE,
                               (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
        r, w = os.pipe()
        child = subprocess.Popen(argv, stdin=r, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, cwd=d, preexec_fn=allow_cores)
        os.close(r)
        off = False
        deadline = time.monotonic() + timeout
        while not off and time.monotonic() < deadline:
            try:
                with open(f"/proc/{child.pid}/limits") as f:
                    off = any(line.startswith("Max core file size") and line.split()[4] == "0"
                              for line in f)
            except OSError:
                break
            if not off:
                time.sleep(0.01)
        os.kill(child.pid, signal.SIGSEGV)
        _, status = os.waitpid(child.pid, 0)
        child.returncode = 0  # reaped here; keeps Popen from waiting again
        os.close(w)
        return off, os.WCOREDUMP(status), os.listdir(d)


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


def run(argv, stdin=b"", stdout=None, address_space=None, file_size=None, env=None, timeout=60):
    """Runs `argv` with `stdin` written to its standard input (or, when it is a descriptor, as
    its standard input) and its outputs captured, or its standard output the descriptor
    `stdout`. Descriptors given are closed here once the child has ended."""
    given = isinstance(stdin, int)
    try:
        completed = subprocess.run(argv, input=None if given else stdin,
                                   stdin=stdin if given else None,
                                   stdout=subprocess.PIPE if stdout is None else stdout,
                                   stderr=subprocess.PIPE,
                                   preexec_fn=limits(address_space, file_size), env=env,
                                   timeout=timeout)
    finally:
        if given:
            os.close(stdin)
        if stdout is not None:
            os.close(stdout)
    if stdout is not None:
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

    def assertStampedUTC(self, run, before, after):
        """The first log line's stamp lies between the UTC times `before` and `after`."""
        stamp = run.lines[0][:19]
        self.assertLessEqual(time.strftime("%Y/%m/%d %H:%M:%S", time.gmtime(before)), stamp)
        self.assertLessEqual(stamp, time.strftime("%Y/%m/%d %H:%M:%S", time.gmtime(after)))

    def assertNoCore(self, argv):
        """A crash of `argv` once it has set itself up dumps no core, with cores allowed."""
        off, dumped, left = crash_leaves_no_core(argv)
        self.assertTrue(off, "the core-size limit never read 0")
        self.assertFalse(dumped)
        self.assertEqual(left, [])

    def assertFailed(self, run, message, private, lines=1):
        """Status 1 (not a signal), nothing on standard output, and `lines` stamped log lines
        of which the last says `message` (a pattern)."""
        self.assertEqual(run.status, 1, run.log)
        self.assertEqual(run.out, b"")
        self.assertStamped(run, private)
        self.assertEqual(len(run.lines), lines, run.log)
        self.assertRegex(run.lines[-1][20:], "^" + message + "$")
