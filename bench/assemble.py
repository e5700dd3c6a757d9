#!/usr/bin/env python3
"""Assembles the benchmark inputs from the Markdown files that Debian packages install under
/usr/share/doc (plain or gzip-compressed): a typical README of about 5 KB, a document of about
64 KB and about 10 MB of documents one after another. The choice is deterministic for a given
set of files, and a manifest records where each input came from. Also writes a typical request
envelope for keywarden.

Usage: assemble.py OUTDIR [--docs DIR]
"""

import argparse
import base64
import gzip
import hashlib
import json
import os
import sys

SUFFIXES = (".md", ".markdown", ".md.gz", ".markdown.gz")
TYPICAL = 5 * 1024
MEDIUM = 64 * 1024
LARGE = 10 * 1024 * 1024


def documents(root):
    """(path, bytes) of every distinct Markdown file under root, sorted by path."""
    seen, docs = set(), []
    for folder, _, files in os.walk(root):
        for name in files:
            if not name.lower().endswith(SUFFIXES):
                continue
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as f:
                    data = f.read()
                if name.lower().endswith(".gz"):
                    data = gzip.decompress(data)
            except (OSError, EOFError, gzip.BadGzipFile):
                continue
            digest = hashlib.sha256(data).digest()
            if data and digest not in seen:
                seen.add(digest)
                docs.append((path, data))
    return sorted(docs)


def closest(docs, size):
    return min(docs, key=lambda d: (abs(len(d[1]) - size), d[0]))


def concatenated(docs, size):
    """Documents in path order, each ending in a blank line, repeated until `size` bytes, cut
    at the last line end before that."""
    parts, total, used = [], 0, 0
    while total < size:
        path, data = docs[used % len(docs)]
        chunk = data if data.endswith(b"\n") else data + b"\n"
        parts.append(chunk + b"\n")
        total += len(chunk) + 1
        used += 1
    blob = b"".join(parts)[:size]
    return blob[: blob.rfind(b"\n") + 1], used


def envelope():
    """A request as the host sends it: a handful of header fields and a small JSON body."""
    body = json.dumps({"query": "status", "items": list(range(20))}).encode()
    return json.dumps({
        "header": {
            "Accept": ["application/json"],
            "Content-Type": ["application/json"],
            "User-Agent": ["bench/1.0"],
            "X-Api-Key": ["bench-secret-key"],
            "X-Forwarded-For": ["127.0.0.1"],
        },
        "body": {"raw": base64.b64encode(body).decode()},
    }).encode()


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("outdir")
    p.add_argument("--docs", default="/usr/share/doc")
    args = p.parse_args()

    docs = documents(args.docs)
    if not docs:
        sys.exit("no Markdown files under %s" % args.docs)
    readmes = [d for d in docs if os.path.basename(d[0]).lower().startswith("readme")] or docs
    typical, medium = closest(readmes, TYPICAL), closest(docs, MEDIUM)
    large, used = concatenated(docs, LARGE)

    os.makedirs(args.outdir, exist_ok=True)
    inputs = [("readme-5k.md", typical[1], typical[0]),
              ("doc-64k.md", medium[1], medium[0]),
              ("docs-10m.md", large, "%d files of %d under %s, in path order" %
               (min(used, len(docs)), len(docs), args.docs))]
    manifest = {}
    for name, data, source in inputs:
        with open(os.path.join(args.outdir, name), "wb") as f:
            f.write(data)
        manifest[name] = {"bytes": len(data), "source": source}
    with open(os.path.join(args.outdir, "envelope.json"), "wb") as f:
        f.write(envelope())
    with open(os.path.join(args.outdir, "secret_api_key"), "w") as f:
        f.write("bench-secret-key\n")
    with open(os.path.join(args.outdir, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1)
    for name, info in manifest.items():
        print("%-14s %9d bytes  %s" % (name, info["bytes"], info["source"]))


if __name__ == "__main__":
    main()
