#!/usr/bin/env python3
"""Writes the crafted inputs that bench/run measures peak memory and time on: each a small unit
of Markdown repeated to a fixed size (10 MB, or 50 MB where the unit makes little per byte),
cut after the last whole unit. They are the shapes that make the most memory per input byte:
many small blocks, one long paragraph of many small constructs, deep list nesting, one raw HTML
tag of millions of attributes; and each of them with one reference definition appended.

Usage: shapes.py OUTDIR [--scale F] [NAME...]   (all shapes when no name is given)
       shapes.py --list                          (name, size and description of each)
"""

import argparse
import os
import sys

MB = 1024 * 1024
LADDER = b"".join(b"    " * step + b"- a\n" for step in range(20))
WORDS = b"the quick brown fox jumps over the lazy dog "

# name, the unit repeated, the size, what the report calls it
SHAPES = [
    ("list-items", b"- a\n", 10 * MB, "`- a` lines"),
    ("paragraphs", b"a\n\n", 10 * MB, "`a` paragraphs (`a\\n\\n`)"),
    ("headings", b"# a\n", 10 * MB, "`# a` headings"),
    ("quotes", b"> a\n\n", 10 * MB, "`> a` quotes separated by blank lines"),
    ("brackets", b"[", 50 * MB, "`[` only"),
    ("ladders", LADDER, 10 * MB, "20-line ladders of `- a` in 4-space steps"),
    ("code-spans", b"`a` ", 10 * MB, "`` `a` `` code spans in one paragraph"),
    ("emphasis", b"*a* ", 10 * MB, "`*a* ` in one paragraph"),
    ("links", b"[a](b) ", 10 * MB, "`[a](b) ` links in one paragraph"),
    ("words", WORDS, 50 * MB, "one line of words"),
    ("short-tags", b'<a href="/x" rel=a> ', 10 * MB, "`<a href=\"/x\" rel=a> ` in one paragraph"),
    ("area-rels", b"rel=a ", 50 * MB, "one `area` tag with an href and `rel=a ` attributes"),
    ("a-titles", b"title=a ", 50 * MB, "one `a` tag of `title=a ` attributes"),
    ("dropped-rels", b"rel=a ", 50 * MB, "one `div` tag (dropped) of `rel=a ` attributes"),
]
# The shapes that are one raw HTML tag of very many attributes: its start, before the units, and
# the ">" that ends it (the tokenizer holds a record for every attribute of the tag, the
# sanitiser an entry for every one it keeps).
TAG_STARTS = {"area-rels": b'<area href="/x" ', "a-titles": b"<a ", "dropped-rels": b"<div "}

# Each shape again with one reference definition appended: a document that may hold one is read
# twice (the definitions first), and the second reading must stay as lean as the first.
DEFINITION = b"\n[a]: /b\n"
SHAPES += [(name + "-defined", unit, size, what + ", one definition appended")
           for name, unit, size, what in SHAPES]


def content(unit, size, start=b""):
    """The unit repeated to at most `size` bytes, ending in one line feed; after `start` and
    closed by ">" when a tag start is given."""
    end = b">" if start else b""
    count = (size - 1 - len(start) - len(end)) // len(unit)
    data = start + unit * count
    return data + end + b"\n" if start else (
        data if data.endswith(b"\n") else data.rstrip(b" ") + b"\n")


def main():
    if sys.argv[1:] == ["--list"]:
        for name, _, size, what in SHAPES:
            print("%s\t%d\t%s" % (name, size, what))
        return
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("outdir")
    p.add_argument("--scale", type=float, default=1.0, help="a share of the sizes, to try out")
    p.add_argument("names", nargs="*", help="the shapes to write (all by default)")
    args = p.parse_args()
    unknown = set(args.names) - {shape[0] for shape in SHAPES}
    if unknown:
        p.error("unknown shape: %s" % ", ".join(sorted(unknown)))
    os.makedirs(args.outdir, exist_ok=True)
    for name, unit, size, _ in SHAPES:
        if not args.names or name in args.names:
            tail = DEFINITION if name.endswith("-defined") else b""
            with open(os.path.join(args.outdir, name + ".md"), "wb") as f:
                start = TAG_STARTS.get(name.removesuffix("-defined"), b"")
                f.write(content(unit, int(size * args.scale), start) + tail)


if __name__ == "__main__":
    main()
