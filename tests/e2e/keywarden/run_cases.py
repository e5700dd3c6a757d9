#!/usr/bin/env python3
"""Runs the keywarden program as the function host does: the envelope through a pipe on standard
input, the answer read from standard output, the log from standard error, and the secret file at
its real path (secret_mount.py: a private mount namespace per run). Exits 77 (skipped) when user
namespaces are not available.

Usage: run_cases.py KEYWARDEN
"""

import base64
import datetime
import json
import os
import re
import sys
import tempfile
import unittest

from secret_mount import in_namespace, suite_main

UNLOCKED = b"Unlocked the function!\n"
DENIED = b"Access denied!\n"
SECRET = "open sesame"
CHECKED = "checking the API key of a request"
SECRET_PATH = "/run/secrets/secret_api_key"
STAMP = r"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d "

BINARY = None


def envelope(header=None, raw=None):
    doc = {}
    if header is not None:
        doc["header"] = header
    if raw is not None:
        doc["body"] = {"raw": raw}
    return json.dumps(doc).encode()


def key(*values):
    return envelope({"X-Api-Key": list(values)}, base64.b64encode(b"body").decode())


class Run:
    def __init__(self, status, out, log):
        self.status, self.out, self.log = status, out, log
        self.lines = log.decode("utf-8", "replace").splitlines()


class Keywarden(unittest.TestCase):
    def run_with(self, stdin, secret=SECRET.encode(), kind="file", env=None):
        """kind: "file" writes `secret`, "none" leaves the file out, "dir" puts a folder in its
        place, "fifo" a named pipe that nobody writes (opening it would hang)."""
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "secret_api_key")
            if kind == "file":
                with open(path, "wb") as f:
                    f.write(secret)
            elif kind == "dir":
                os.mkdir(path)
            elif kind == "fifo":
                os.mkfifo(path)
            r = in_namespace([BINARY], d, stdin, env=env)
        run = Run(r.returncode, r.stdout, r.stderr)
        # Every log line carries the stamp, and nothing logged holds the secret or the key.
        self.assertTrue(run.log.endswith(b"\n") or run.log == b"", run.log)
        for line in run.lines:
            self.assertRegex(line, "^" + STAMP + r"\S", run.log)
            self.assertNotIn("sesame", line.lower())
        return run

    def assertAnswer(self, run, answer, log=CHECKED):
        self.assertEqual(run.status, 0, run.log)
        self.assertEqual(run.out, answer)
        self.assertEqual([line[20:] for line in run.lines], [log])

    def assertFatal(self, run, log_pattern):
        self.assertEqual(run.status, 1, run.log)
        self.assertEqual(run.out, b"")
        self.assertEqual(len(run.lines), 1, run.log)
        self.assertRegex(run.lines[0][20:], log_pattern)

    def test_answers(self):
        cases = [
            ("match", key(SECRET), SECRET, UNLOCKED),
            ("mismatch", key("open sesamE"), SECRET, DENIED),
            ("missing header", envelope(raw="aGk="), SECRET, DENIED),
            ("header name in lower case", envelope({"x-api-key": [SECRET]}), SECRET, DENIED),
            ("member names in any case", b'{"HEADER":{"X-Api-Key":["open sesame"]}}', SECRET,
             UNLOCKED),
            ("secret with a trailing line feed", key(SECRET), SECRET + "\n", UNLOCKED),
            ("secret with CR LF and Unicode space", key(SECRET), "\u3000" + SECRET + "\r\n",
             UNLOCKED),
            ("key with a trailing space", key(SECRET + " "), SECRET, DENIED),
            ("two values, the first matches", key(SECRET, "x"), SECRET, UNLOCKED),
            ("two values, the second matches", key("x", SECRET), SECRET, DENIED),
            ("null envelope", b"null", SECRET, DENIED),
        ]
        for name, stdin, secret, answer in cases:
            with self.subTest(name):
                self.assertAnswer(self.run_with(stdin, secret.encode()), answer)

    def test_empty_secret_never_unlocks(self):
        for secret in [b"", b" \n\t"]:
            for stdin in [envelope(), key(""), key(" ")]:
                with self.subTest(secret=secret, stdin=stdin):
                    run = self.run_with(stdin, secret)
                    self.assertAnswer(run, DENIED,
                                      f"the secret file {SECRET_PATH} holds no secret: access denied")

    def test_unreadable_secret(self):
        for stdin in [key(SECRET), envelope()]:
            self.assertFatal(self.run_with(stdin, kind="none"),
                             f"^open {SECRET_PATH}: No such file or directory$")
        self.assertFatal(self.run_with(key(SECRET), kind="dir"),
                         f"^read {SECRET_PATH}: not a regular file$")

    def test_undecodable_envelope_ends_before_the_secret_is_read(self):
        # A named pipe as the secret: a run that opened it would hang until the timeout.
        cases = [
            ("empty", b"", "the envelope is empty"),
            ("malformed", b'{"header":{"X-Api-Key":["open sesame"]', "unexpected end of input"),
            ("trailing data", key(SECRET) + b" open sesame", "data after the JSON value"),
            ("wrong type", b'{"header":{"X-Api-Key":"open sesame"}}', "must be an array"),
            ("bad base64", envelope(raw="open sesame"), "not valid base64"),
            ("a million brackets", b"[" * 1_000_000, "nesting deeper than 10000 levels"),
        ]
        for name, stdin, message in cases:
            with self.subTest(name):
                run = self.run_with(stdin, kind="fifo")
                self.assertFatal(run, "^decoding the request envelope: .*" + message)

    def test_large_envelope(self):
        raw = base64.b64encode(os.urandom(3 * 1024) * (25 * 1024))  # 100 MiB of base64
        stdin = b'{"header":{"X-Api-Key":["open sesame"]},"body":{"raw":"' + raw + b'"}}'
        self.assertAnswer(self.run_with(stdin), UNLOCKED)

    def test_log_time_is_local(self):
        for zone, offset in [("UTC0", 0), ("XYZ-14", 14 * 3600)]:
            with self.subTest(zone):
                env = dict(os.environ, TZ=zone)
                now = lambda: datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
                before = now() + datetime.timedelta(seconds=offset)
                run = self.run_with(key(SECRET), env=env)
                after = now() + datetime.timedelta(seconds=offset)
                stamp = datetime.datetime.strptime(run.lines[0][:19], "%Y/%m/%d %H:%M:%S")
                self.assertLessEqual(before.replace(microsecond=0), stamp)
                self.assertLessEqual(stamp, after)


def take_binary(path):
    global BINARY
    BINARY = path


def main():
    return suite_main(__doc__, take_binary)


if __name__ == "__main__":
    sys.exit(main())
