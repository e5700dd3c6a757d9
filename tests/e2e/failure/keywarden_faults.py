#!/usr/bin/env python3
"""keywarden under odd secret files and failing input and output, run as the function host runs
it, with the secret at its real path (a private mount namespace per run, as in the keywarden
cases). A run answers with status 0, or fails closed: status 1, no answer, and a stamped log
line that names the failed operation and holds neither the key nor the secret. Exits 77
(skipped) when user namespaces are not available.

Usage: keywarden_faults.py KEYWARDEN
"""

import json
import os
import socket
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "keywarden"))

import faults  # noqa: E402
from secret_mount import namespace_argv, suite_main  # noqa: E402

BINARY = None
SECRET = b"open sesame"
PRIVATE = [b"sesame"]
REQUEST = json.dumps({"header": {"X-Api-Key": [SECRET.decode()]}}).encode()
SECRET_PATH = "/run/secrets/secret_api_key"
LIMIT = 64 * 1024
CHECKED = "checking the API key of a request"
BROKEN_PIPE = object()  # standard output a pipe whose reader has gone


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def linked_secret(d, path):
    """The secret behind a chain of relative links, as secret stores mount it."""
    os.mkdir(os.path.join(d, "..2026_01_01"))
    write(os.path.join(d, "..2026_01_01", "secret_api_key"), SECRET + b"\n")
    os.symlink("..2026_01_01", os.path.join(d, "..data"))
    os.symlink("..data/secret_api_key", path)


def huge_file(path):
    with open(path, "wb") as f:
        f.truncate(1 << 30)  # sparse: takes no room on the disk


class Keywarden(unittest.TestCase, faults.FaultChecks):
    def run_with(self, make_secret, redirect="", stdout=None, stdin=REQUEST, **kwargs):
        with tempfile.TemporaryDirectory() as d:
            make_secret(d, os.path.join(d, "secret_api_key"))
            argv = faults.redirected([BINARY], redirect) if redirect else [BINARY]
            # A run that blocked on the secret would hang until this timeout.
            return faults.run(namespace_argv(argv, d), stdin, stdout=stdout, timeout=20, **kwargs)

    def test_secret_file(self):
        too_large = f"read {SECRET_PATH}: larger than {LIMIT} bytes"
        not_regular = f"read {SECRET_PATH}: not a regular file"
        cases = [
            ("a named pipe nobody writes", lambda d, p: os.mkfifo(p), not_regular),
            ("a link to a device that never ends", lambda d, p: os.symlink("/dev/zero", p),
             not_regular),
            ("a link to an empty device", lambda d, p: os.symlink("/dev/null", p), not_regular),
            ("one byte over the limit", lambda d, p: write(p, SECRET + b" " * (LIMIT + 1 - 11)),
             too_large),
            ("1 GB", lambda d, p: huge_file(p), too_large),
        ]
        for name, make_secret, message in cases:
            with self.subTest(name):
                self.assertFailed(self.run_with(make_secret), message, PRIVATE)

    def test_secret_file_that_is_read(self):
        cases = [
            ("behind a chain of relative links", linked_secret),
            ("padded up to the limit", lambda d, p: write(p, SECRET + b" " * (LIMIT - 11))),
        ]
        for name, make_secret in cases:
            with self.subTest(name):
                run = self.run_with(make_secret)
                self.assertEqual((run.status, run.out), (0, b"Unlocked the function!\n"), run.log)
                self.assertStamped(run, PRIVATE)
                self.assertEqual([line[20:] for line in run.lines], [CHECKED])

    def test_failed_write_of_the_answer(self):
        cases = [
            ("a full device", ">/dev/full", "No space left on device"),
            ("closed", ">&-", "Bad file descriptor"),
            ("a pipe whose reader has gone", BROKEN_PIPE, "Broken pipe"),
        ]
        secret = lambda d, p: write(p, SECRET)
        for name, redirect, reason in cases:
            with self.subTest(name):
                if redirect is BROKEN_PIPE:
                    run = self.run_with(secret, stdout=faults.broken_pipe())
                else:
                    run = self.run_with(secret, redirect)
                # The key-check line, then the failed write.
                self.assertFailed(run, "write standard output: " + reason, PRIVATE, lines=2)
                self.assertEqual(run.lines[0][20:], CHECKED)

    def test_file_size_limit_on_the_answer(self):
        # The write fails with EFBIG instead of killing the run by SIGXFSZ.
        run = self.run_with(lambda d, p: write(p, SECRET), stdout=faults.regular_file(),
                            file_size=0)
        self.assertFailed(run, "write standard output: File too large", PRIVATE, lines=2)
        self.assertEqual(run.lines[0][20:], CHECKED)

    def test_failed_read_of_standard_input(self):
        cases = [
            ("closed", "<&-", "Bad file descriptor"),
            ("a directory", "</", "Is a directory"),
        ]
        for name, redirect, reason in cases:
            with self.subTest(name):
                run = self.run_with(lambda d, p: write(p, SECRET), redirect)
                self.assertFailed(run, "read standard input: " + reason, PRIVATE)

    def test_standard_input_a_socket(self):
        # An envelope padded past a read's room would be cut; such sockets are refused.
        padded = REQUEST[:-1] + b", " + b" " * (200 * 1024) + b'"x": 1}'
        secret = lambda d, p: write(p, SECRET)
        for kind in [socket.SOCK_DGRAM, socket.SOCK_SEQPACKET]:
            with self.subTest(kind.name):
                run = self.run_with(secret, stdin=faults.record_socket(kind, padded))
                self.assertFailed(run, "read standard input: Socket type not supported", PRIVATE)
        with self.subTest("a stream socket is read whole"):
            run = self.run_with(secret, stdin=faults.record_socket(socket.SOCK_STREAM, padded))
            self.assertEqual((run.status, run.out), (0, b"Unlocked the function!\n"), run.log)

    def test_log_zone_a_named_pipe(self):
        # The C library would wait for ever for a writer; the stamp is in UTC instead.
        with tempfile.TemporaryDirectory() as zones:
            fifo = os.path.join(zones, "zone")
            os.mkfifo(fifo)
            for tz in [fifo, ":" + fifo]:
                with self.subTest(tz):
                    before = time.time()
                    run = self.run_with(lambda d, p: write(p, SECRET),
                                        env=dict(os.environ, TZ=tz))
                    self.assertEqual((run.status, run.out), (0, b"Unlocked the function!\n"))
                    self.assertEqual([line[20:] for line in run.lines], [CHECKED])
                    self.assertStampedUTC(run, before, time.time())

    def test_crash_dumps_no_core(self):
        # Killed while it waits for its request: the secret is not read yet, but the request
        # would be in the core, and the same setting covers a crash after the secret is read.
        self.assertNoCore([BINARY])


def take_binary(path):
    global BINARY
    BINARY = path


def main():
    return suite_main(__doc__, take_binary)


if __name__ == "__main__":
    sys.exit(main())
