"""Runs a command with a folder of the test's own mounted at /run/secrets, the way the host mounts
keywarden's secret. The run gets a private user and mount namespace in which a tmpfs covers /run,
so the machine's own /run is never touched."""

import os
import subprocess
import sys
import tempfile
import unittest

MOUNT_AND_RUN = (
    'mount -t tmpfs tmpfs /run && mkdir /run/secrets && mount --bind "$1" /run/secrets '
    '&& shift && exec "$@"'
)


def namespace_argv(argv, secret_dir):
    """The command line that runs `argv` with `secret_dir` mounted at /run/secrets."""
    return ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c", MOUNT_AND_RUN, "sh",
            secret_dir] + argv


def in_namespace(argv, secret_dir, stdin, env=None, timeout=120):
    return subprocess.run(namespace_argv(argv, secret_dir), input=stdin, capture_output=True,
                          timeout=timeout, env=env)


def namespaces_work():
    with tempfile.TemporaryDirectory() as d:
        try:
            r = in_namespace(["true"], d, b"", timeout=30)
        except (OSError, subprocess.SubprocessError):
            return False
        return r.returncode == 0


def suite_main(usage, take_binary):
    """The entry of a test script run as `script PROGRAM`: hands PROGRAM's absolute path to
    `take_binary`, then runs the script's tests, or skips (status 77) where namespaces do not
    work."""
    if len(sys.argv) != 2:
        print(usage, file=sys.stderr)
        return 2
    take_binary(os.path.abspath(sys.argv[1]))
    if not namespaces_work():
        print("SKIP: no private user and mount namespaces here (unshare failed)")
        return 77
    prog = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if prog.result.wasSuccessful() else 1
