#!/usr/bin/env python3
"""Runs the html-tokens dump tool on a few inputs and checks its exact output.

Every line must be one JSON object; bytes that are not valid UTF-8 must come out as \\u00XX
escapes of their value while valid UTF-8 passes through as it is.

Usage: html_tokens_test.py PATH_TO_HTML_TOKENS
"""

import json
import subprocess
import sys

CASES = [
    ("empty input", b"", ['{"type":"error","eof":true}']),
    (
        "every token kind",
        b'<!DOCTYPE html><!--c--><a href="/x" B=1>t</a><br/>',
        [
            '{"type":"doctype","data":"html"}',
            '{"type":"comment","data":"c"}',
            '{"type":"start","name":"a","attrs":[["href","/x"],["b","1"]]}',
            '{"type":"text","data":"t"}',
            '{"type":"end","name":"a"}',
            '{"type":"selfclosing","name":"br","attrs":[]}',
            '{"type":"error","eof":true}',
        ],
    ),
    (
        "quotes, backslashes and control bytes are escaped",
        b'"\\\t\n\x01\x7f<a t="\'">',
        [
            '{"type":"text","data":"\\"\\\\\\t\\n\\u0001\\u007f"}',
            '{"type":"start","name":"a","attrs":[["t","\'"]]}',
            '{"type":"error","eof":true}',
        ],
    ),
    (
        "NUL in text",
        b"a\x00b",
        ['{"type":"text","data":"a\\u0000b"}', '{"type":"error","eof":true}'],
    ),
    (
        "valid UTF-8 passes, invalid bytes are escaped one by one",
        "é€😀".encode() + b"\xff\xc3(\xe2\x82\xed\xa0\x80\xc0\xaf\xf4\x90\x80\x80",
        [
            '{"type":"text","data":"é€😀\\u00ff\\u00c3(\\u00e2\\u0082'
            '\\u00ed\\u00a0\\u0080\\u00c0\\u00af\\u00f4\\u0090\\u0080\\u0080"}',
            '{"type":"error","eof":true}',
        ],
    ),
    (
        "invalid bytes in names and values",
        b"<a\xff b=\xfe>",
        [
            '{"type":"start","name":"a\\u00ff","attrs":[["b","\\u00fe"]]}',
            '{"type":"error","eof":true}',
        ],
    ),
    (
        "cut-off tag leaves the text before it",
        b"hello <b",
        ['{"type":"text","data":"hello "}', '{"type":"error","eof":true}'],
    ),
]


def main() -> int:
    tool = sys.argv[1]
    failures = 0
    for name, data, want in CASES:
        got = subprocess.run([tool], input=data, capture_output=True, check=True).stdout
        lines = got.decode("utf-8").split("\n")
        if lines[-1] != "":
            print(f"FAIL {name}: output does not end in a line feed")
            failures += 1
            continue
        lines = lines[:-1]
        for line in lines:
            json.loads(line)  # each line is one JSON object
        if lines != want:
            print(f"FAIL {name}:\n  want {want}\n  got  {lines}")
            failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
