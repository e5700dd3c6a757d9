#!/usr/bin/env python3
"""pagewright under failing input and output and under a memory limit, run as the function host
runs it. A run either delivers the whole page with status 0 and nothing on standard error, or
fails visibly: status 1, no page where none was written yet, one stamped log line that names
the operation and holds no document bytes.

Usage: pagewright_faults.py PAGEWRIGHT [--no-address-limit]
  --no-address-limit leaves out the rows that limit the child's address space (for sanitizer
  builds, whose allocator reserves far more address space than such a limit allows).
"""

import os
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import faults

BINARY = None
ADDRESS_LIMIT = True

# A marker that must never reach the log, in a document whose page spans many writes.
PRIVATE = b"Sesame"
DOCUMENT = b"# Sesame\n\n" + b"Sesame *said* [a link](http://example.com/a) and `code`.\n\n" * 40000
MIB = 1024 * 1024
BROKEN_PIPE = object()  # standard output a pipe whose reader has gone


def peak_before_writing(stdin):
    """The peak resident memory of pagewright run on `stdin`, in bytes, as it starts to write a
    page longer than a pipe holds: all of it is made by then. Read from the process itself (the
    rusage of a child counts what it had from its parent when it was forked)."""
    proc = subprocess.Popen([BINARY], stdin=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    with proc:
        select.select([proc.stdout], [], [])
        with open("/proc/%d/status" % proc.pid) as status:
            kb = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
        proc.communicate()
    return kb * 1024


def can_mount_tmpfs():
    r = subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "true"],
                       capture_output=True)
    return r.returncode == 0


class Pagewright(unittest.TestCase, faults.FaultChecks):
    @classmethod
    def setUpClass(cls):
        cls.page = subprocess.run([BINARY], input=DOCUMENT, capture_output=True,
                                  check=True).stdout
        assert len(cls.page) > 1 * MIB  # more than a pipe holds, so writes must wait

    def assertWhole(self, run):
        self.assertEqual(run.status, 0, run.log)
        self.assertEqual(run.log, b"")
        self.assertEqual(run.out, self.page)

    def test_failed_write_of_standard_output(self):
        cases = [
            ("a full device", ">/dev/full", "No space left on device"),
            ("closed", ">&-", "Bad file descriptor"),
            ("open for reading only", "1</dev/null", "Bad file descriptor"),
            ("a pipe whose reader has gone", BROKEN_PIPE, "Broken pipe"),
        ]
        for name, redirect, reason in cases:
            for doc in [b"", DOCUMENT]:
                with self.subTest(name, size=len(doc)):
                    if redirect is BROKEN_PIPE:
                        run = faults.run([BINARY], doc, stdout=faults.broken_pipe())
                    else:
                        run = faults.run(faults.redirected([BINARY], redirect), doc)
                    self.assertFailed(run, "write standard output: " + reason, [PRIVATE])

    def test_file_size_limit_on_standard_output(self):
        # A write past the limit fails with EFBIG instead of killing the run by SIGXFSZ.
        for limit in [0, 64 * 1024]:
            with self.subTest(limit=limit):
                run = faults.run([BINARY], DOCUMENT, stdout=faults.regular_file(),
                                 file_size=limit)
                self.assertFailed(run, "write standard output: File too large", [PRIVATE])

    def test_failed_read_of_standard_input(self):
        cases = [
            ("closed", "<&-", "Bad file descriptor"),
            ("a directory", "</", "Is a directory"),
            ("open for writing only", "0>/dev/null", "Bad file descriptor"),
        ]
        for name, redirect, reason in cases:
            with self.subTest(name):
                run = faults.run(faults.redirected([BINARY], redirect), DOCUMENT)
                self.assertFailed(run, "read standard input: " + reason, [PRIVATE])

    def test_standard_input_a_socket(self):
        # A record longer than a read would be cut: such sockets are refused, not read in part.
        record = DOCUMENT[:200 * 1024]
        for kind in [socket.SOCK_DGRAM, socket.SOCK_SEQPACKET]:
            with self.subTest(kind.name):
                run = faults.run([BINARY], faults.record_socket(kind, record), timeout=20)
                self.assertFailed(run, "read standard input: Socket type not supported",
                                  [PRIVATE])
        with self.subTest("a stream socket is read whole"):
            run = faults.run([BINARY], faults.record_socket(socket.SOCK_STREAM, DOCUMENT))
            self.assertWhole(run)

    def test_crash_dumps_no_core(self):
        self.assertNoCore([BINARY])

    def test_disk_full_in_the_middle_of_the_page(self):
        # The first writes fill a 64 KiB tmpfs and succeed; the page is cut, so the run fails.
        if not can_mount_tmpfs():
            self.skipTest("no private user and mount namespaces here (unshare failed)")
        with tempfile.TemporaryDirectory() as d:
            script = 'mount -t tmpfs -o size=64k tmpfs "$1" && exec "$0" > "$1/page"'
            argv = ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c", script,
                    BINARY, d]
            run = faults.run(argv, DOCUMENT)
        self.assertFailed(run, "write standard output: No space left on device", [PRIVATE])

    def test_non_blocking_standard_output_read_slowly(self):
        r, w = os.pipe()
        os.set_blocking(w, False)
        with tempfile.TemporaryFile() as doc, tempfile.TemporaryFile() as log:
            doc.write(DOCUMENT)
            doc.seek(0)
            child = subprocess.Popen([BINARY], stdin=doc, stdout=w, stderr=log)
            os.close(w)
            time.sleep(0.2)  # the pipe fills up and the child's write meets EAGAIN
            chunks = []
            while chunk := os.read(r, 64 * 1024):
                chunks.append(chunk)
                time.sleep(0.002)
            os.close(r)
            status = child.wait(timeout=60)
            log.seek(0)
            self.assertWhole(faults.Run(subprocess.CompletedProcess(
                [], status, b"".join(chunks), log.read())))

    def test_non_blocking_standard_input_fed_slowly(self):
        r, w = os.pipe()
        os.set_blocking(r, False)
        child = subprocess.Popen([BINARY], stdin=r, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        os.close(r)

        def feed():
            try:
                for i in range(0, len(DOCUMENT), 256 * 1024):
                    time.sleep(0.02)  # the child finds the pipe empty and its read meets EAGAIN
                    os.write(w, DOCUMENT[i:i + 256 * 1024])
            except BrokenPipeError:
                pass  # the child stopped reading early: the comparison below tells
            os.close(w)

        feeder = threading.Thread(target=feed)
        feeder.start()
        out, log = child.communicate(timeout=60)
        feeder.join()
        self.assertWhole(faults.Run(subprocess.CompletedProcess([], child.returncode, out, log)))

    def test_standard_input_that_keeps_coming_after_a_few_waiting_bytes(self):
        # The first read is sized by what waits in the pipe at the start: a few bytes of a
        # document of megabytes, the rest of which must still all be read.
        r, w = os.pipe()
        os.write(w, DOCUMENT[:10])
        child = subprocess.Popen([BINARY], stdin=r, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        os.close(r)

        def feed():
            time.sleep(0.02)
            with open(w, "wb", closefd=True) as pipe:
                pipe.write(DOCUMENT[10:])

        feeder = threading.Thread(target=feed)
        feeder.start()
        out, log = child.communicate(timeout=60)
        feeder.join()
        self.assertWhole(faults.Run(subprocess.CompletedProcess([], child.returncode, out, log)))

    def test_out_of_memory(self):
        if not ADDRESS_LIMIT:
            self.skipTest("sanitizer build: its allocator needs more address space than the "
                          "limit allows")
        limit = 64 * MIB
        small = b"Sesame *said* hello\n"
        large = b"Sesame *said* [a link](http://example.com/a) and `code`.\n\n" * (100 * MIB // 60)
        middle = large[:24 * MIB]  # read whole, but its HTML does not fit
        with tempfile.NamedTemporaryFile() as f:
            f.write(large)
            f.flush()
            cases = [
                ("100 MB as a regular file", faults.redirected([BINARY], "<" + f.name), b""),
                ("100 MB through a pipe", [BINARY], large),
                ("16 MB through a pipe, out of memory after reading", [BINARY], middle),
            ]
            for name, argv, stdin in cases:
                with self.subTest(name):
                    run = faults.run(argv, stdin, address_space=limit)
                    self.assertFailed(run, "out of memory", [PRIVATE])
        # The same limit leaves room for an ordinary document: the rows above fail for their size.
        run = faults.run([BINARY], small, address_space=limit)
        self.assertEqual((run.status, run.log), (0, b""))
        self.assertEqual(run.out, subprocess.run([BINARY], input=small, capture_output=True).stdout)

    def test_unknown_syntax_setting(self):
        # The setting comes from the host, so the word it does not know is named, unless it
        # holds bytes that could break the line. No input is read and no page written.
        cases = [
            ("nope", 'unknown feature "nope"'),
            ("default,Tables", 'unknown feature "Tables"'),
            ("strikethrough,", "a feature name is empty or unreadable"),
            ("bare links", "a feature name is empty or unreadable"),
            ("x\ny", "a feature name is empty or unreadable"),
            ("Sesame" * 10, "a feature name is empty or unreadable"),
        ]
        for value, message in cases:
            for doc in [b"", DOCUMENT]:
                with self.subTest(value=value, size=len(doc)):
                    env = dict(os.environ, PAGEWRIGHT_EXTENSIONS=value)
                    run = faults.run([BINARY], doc, env=env)
                    self.assertFailed(run, "PAGEWRIGHT_EXTENSIONS: " + message, [PRIVATE])

    def test_known_syntax_settings(self):
        # Unset and empty are the core syntax; names may stand in any order, with blanks.
        unset = dict(os.environ)
        unset.pop("PAGEWRIGHT_EXTENSIONS", None)
        doc = b"a ~~b~~ www.example.com\n"
        core = faults.run([BINARY], doc, env=unset)
        self.assertEqual((core.status, core.log, core.out),
                         (0, b"", b"<p>a ~~b~~ www.example.com</p>\n\n"))
        featured = (b'<p>a <del>b</del> <a href="http://www.example.com" rel="nofollow">'
                    b"www.example.com</a></p>\n\n")
        for value, out in [("", core.out), (" bare-links , strikethrough", featured),
                           ("default", featured), ("default,footnotes", featured)]:
            with self.subTest(value=value):
                run = faults.run([BINARY], doc, env=dict(unset, PAGEWRIGHT_EXTENSIONS=value))
                self.assertEqual((run.status, run.log, run.out), (0, b"", out))

    def test_address_space_close_to_what_is_used(self):
        # Under 64 MiB of address space an 11.6 MB document renders (its page is 22 MB): the
        # buffers reserve little more than they fill. Reserving four, three and six times the
        # document for the engine's output, the held text and the page, it took 15 times.
        if not ADDRESS_LIMIT:
            self.skipTest("sanitizer build: its allocator needs more address space than the "
                          "limit allows")
        doc = DOCUMENT * (12 * MIB // len(DOCUMENT))
        page = subprocess.run([BINARY], input=doc, capture_output=True, check=True).stdout
        with tempfile.NamedTemporaryFile() as f:
            f.write(doc)
            f.flush()
            cases = [
                ("through a pipe", [BINARY], doc),
                ("as a regular file", faults.redirected([BINARY], "<" + f.name), b""),
            ]
            for name, argv, stdin in cases:
                with self.subTest(name):
                    run = faults.run(argv, stdin, address_space=64 * MIB)
                    self.assertEqual((run.status, run.log), (0, b""))
                    self.assertTrue(run.out == page)

    def test_one_long_block_is_held_once(self):
        # A block far longer than a piece (one paragraph of plain text, one raw HTML block) is
        # written into the engine's output whole. Grown by doubling, that output was copied and
        # held twice for a moment: the peak was three times the document, where the input and
        # one copy of the HTML make two.
        if not ADDRESS_LIMIT:
            self.skipTest("sanitizer build: its allocator's own memory decides the peak")
        words = b"the quick brown fox jumps over the lazy dog "
        cases = [
            ("a paragraph", b"", words, b"\n"),
            ("an HTML block", b"<pre>\n", b"a b c d e f g h\n", b"</pre>\n"),
        ]
        size = 32 * MIB
        for name, start, unit, end in cases:
            with self.subTest(name), tempfile.TemporaryFile() as doc:
                chunk = unit * (MIB // len(unit))
                doc.write(start)
                for _ in range(size // len(chunk)):
                    doc.write(chunk)
                doc.write(end)
                doc.seek(0)
                peak = peak_before_writing(doc)
                self.assertLess(peak, 2.5 * size)

    def test_log_time_is_local(self):
        env = dict(os.environ, TZ="XYZ-14")  # POSIX signs: 14 hours east of UTC
        before = time.gmtime(time.time() + 14 * 3600)
        run = faults.run(faults.redirected([BINARY], ">/dev/full"), b"x", env=env)
        after = time.gmtime(time.time() + 14 * 3600)
        self.assertFailed(run, "write standard output: No space left on device", [])
        stamp = run.lines[0][:19]
        self.assertLessEqual(time.strftime("%Y/%m/%d %H:%M:%S", before), stamp)
        self.assertLessEqual(stamp, time.strftime("%Y/%m/%d %H:%M:%S", after))

    def test_log_zone_a_named_pipe(self):
        # The C library would wait for ever for a writer; the stamp is in UTC instead.
        with tempfile.TemporaryDirectory() as d:
            fifo = os.path.join(d, "zone")
            os.mkfifo(fifo)
            for tz in [fifo, ":" + fifo, "/dev/zero"]:
                with self.subTest(tz):
                    before = time.time()
                    run = faults.run(faults.redirected([BINARY], ">/dev/full"), b"x",
                                     env=dict(os.environ, TZ=tz), timeout=20)
                    self.assertFailed(run, "write standard output: No space left on device", [])
                    self.assertStampedUTC(run, before, time.time())


def main():
    global BINARY, ADDRESS_LIMIT
    args = sys.argv[1:]
    if "--no-address-limit" in args:
        ADDRESS_LIMIT = False
        args.remove("--no-address-limit")
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    BINARY = os.path.abspath(args[0])
    prog = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if prog.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
