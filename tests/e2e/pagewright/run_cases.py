#!/usr/bin/env python3
"""Runs pagewright over case files and compares its standard output byte for byte.

A case file holds cases separated by lines of exactly "====". Each case is a Markdown document,
a line of exactly "----", and the expected output. Every line feed before a separator line
belongs to the text above it; write "\\n", "\\t", "\\r", "\\0" or "\\xHH" for bytes that are
hard to see or type.
Besides the cases, the program's process contract is checked: exit status 0, nothing on
standard error, exactly one line feed added, and an input that ends at once is the empty
document. Runs that fail are the failure tests' business (tests/e2e/failure).
"""
import os
import re
import subprocess
import sys


def unescape(text):
    def rep(m):
        s = m.group(1)
        if s.startswith("x"):
            return chr(int(s[1:], 16))
        return {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\"}[s]
    return re.sub(r"\\(x[0-9a-fA-F]{2}|[ntr0\\])", rep, text).encode("latin-1")


class CaseFileError(Exception):
    pass


def load_cases(path):
    """The cases of one file as (label, input, expected output). A block without its "----"
    line, or a file without cases, is an error: a case that cannot be read must not pass
    unseen."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    cases = []
    for n, block in enumerate(re.split(r"(?m)^====\n", text), 1):
        label = f"{os.path.basename(path)}#{n}"
        parts = re.split(r"(?m)^----\n", block, maxsplit=1)
        if len(parts) != 2:
            raise CaseFileError(f"{label}: no line of exactly \"----\" in this case: {block[:80]!r}")
        md, want = parts
        cases.append((label, unescape(md.encode("utf-8").decode("latin-1")),
                      unescape(want.encode("utf-8").decode("latin-1"))))
    if not cases:
        raise CaseFileError(f"{path}: no cases")
    return cases


def run(binary, data, **kw):
    return subprocess.run([binary], input=data, capture_output=True, timeout=30, **kw)


def main():
    binary, case_dir = sys.argv[1], sys.argv[2]
    failures = 0
    count = 0
    files = sorted(name for name in os.listdir(case_dir) if name.endswith(".txt"))
    if not files:
        print(f"FAIL no case files in {case_dir}")
        return 1
    for name in files:
        try:
            cases = load_cases(os.path.join(case_dir, name))
        except (CaseFileError, UnicodeDecodeError) as e:
            failures += 1
            print(f"FAIL {e}")
            continue
        for label, md, want in cases:
            count += 1
            got = run(binary, md)
            if got.returncode != 0 or got.stdout != want or got.stderr:
                failures += 1
                print(f"FAIL {label}\n  input:  {md!r}\n  want:   {want!r}\n  got:    {got.stdout!r}"
                      f"\n  status: {got.returncode} stderr: {got.stderr!r}")

    # Process contract.
    closed_in = subprocess.run([binary], stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    if closed_in.returncode != 0 or closed_in.stdout != b"\n":
        failures += 1
        print(f"FAIL empty standard input: {closed_in!r}")
    r, w = os.pipe()
    os.close(w)
    no_stdin = subprocess.run([binary], stdin=r, capture_output=True, timeout=30)
    os.close(r)
    if no_stdin.returncode != 0 or no_stdin.stdout != b"\n":
        failures += 1
        print(f"FAIL standard input at its end: {no_stdin!r}")

    print(f"{count} cases, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
