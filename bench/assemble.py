#!/usr/bin/env python3
"""Assembles the benchmark inputs from the Markdown files that Debian packages install under
/usr/share/doc (plain or gzip-compressed): a typical README of about 5 KB, a document of about
64 KB, about 10 MB of documents one after another in path order, and about 10 MB made of every
document in turn (the large ones cut to a common share), since the first in path order are
mostly of one kind. The choice is deterministic for a given
set of files and a given build, and a manifest records where each input came from and which
documents were left out, and why. Also copies the small READMEs in other languages that the
repository holds (bench/inputs: the documents under /usr/share/doc are nearly all English and
ASCII), and writes a typical request envelope for keywarden and an empty input.

Only documents whose page keeps their content are used, so that the timings are of work a
request really does. A document is left out when its page (pagewright's output) is much shorter
than the peer's render of it: raw HTML in running text, such as `Local<Object>` outside a code
span, opens an element whose content the sanitiser drops, and all that follows is skipped. It
is also left out when a paragraph put after it does not come out as one: it then leaves
something open at its end (a fenced code or HTML block, an element that drops its content, a
tag) that would swallow the next document where the documents are joined. The joined input is
checked as a whole too: its page must be about as long as the pages of its parts.

Usage: assemble.py OUTDIR --page PROGRAM --peer PROGRAM [--docs DIR]
"""

import argparse
import base64
import concurrent.futures
import gzip
import hashlib
import json
import os
import subprocess
import sys

SUFFIXES = (".md", ".markdown", ".md.gz", ".markdown.gz")
# The small READMEs written for the bench: French, German, Japanese, Chinese, Russian, and
# English with emoji and typographic quotes, in image descriptions and link titles too.
WRITTEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "inputs")
TYPICAL = 5 * 1024
MEDIUM = 64 * 1024
LARGE = 10 * 1024 * 1024
# A page shorter than this share of the peer's render has lost content. Pages that keep theirs
# come out at 0.88 to 2.4 times the peer's length (the peer omits raw HTML, the sanitiser keeps
# what it allows and writes some characters as references); one that loses all after an early
# stray tag comes out at a tenth.
MIN_PAGE_SHARE = 0.8
# The joined input's page may differ this much from the sum of its parts' pages: links in one
# document can resolve to another's reference definitions, nothing more.
JOIN_TOLERANCE = 0.01
# The paragraph put after a document to see whether the document leaves anything open.
PROBE = b"bench-join-probe-7f3a"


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


def piece(data):
    """A document as the 10 MB input joins it: ending in a line feed, then a blank line."""
    return (data if data.endswith(b"\n") else data + b"\n") + b"\n"


def output(program, data):
    return subprocess.run([program], input=data, stdout=subprocess.PIPE, check=True).stdout


def verdict(page, peer, data):
    """None when the document keeps its content on the page and closes everything it opens,
    else why not, with the page's and the peer's lengths."""
    own, theirs = len(output(page, data)), len(output(peer, data))
    if own < MIN_PAGE_SHARE * theirs:
        return {"why": "its page is %.0f%% as long as %s's render: content dropped" %
                (100.0 * own / theirs, os.path.basename(peer)), "page": own, "peer": theirs}
    if b"<p>" + PROBE + b"</p>" not in output(page, piece(data) + PROBE + b"\n")[-200:]:
        peer_too = b"<p>" + PROBE + b"</p>" not in output(peer, piece(data) + PROBE + b"\n")
        return {"why": "leaves %s open at its end: a paragraph after it is lost" %
                ("a block" if peer_too else "an element"), "page": own, "peer": theirs}
    return None


def screened(docs, page, peer):
    """The documents that keep their content, and the rest with the reason, in path order."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        verdicts = list(pool.map(lambda d: verdict(page, peer, d[1]), docs))
    kept = [d for d, v in zip(docs, verdicts) if v is None]
    left_out = [dict(path=d[0], **v) for d, v in zip(docs, verdicts) if v is not None]
    return kept, left_out


def closest(docs, size):
    return min(docs, key=lambda d: (abs(len(d[1]) - size), d[0]))


def concatenated(docs, size, page, peer):
    """Documents in path order, each ending in a blank line, repeated until `size` bytes, cut
    at the last line end before that; returned as the list of pieces to join. The cut document
    is kept only if what remains of it passes the same check as a whole one; otherwise the
    input ends with the document before."""
    parts, total = [], 0
    while total < size:
        parts.append(piece(docs[len(parts) % len(docs)][1]))
        total += len(parts[-1])
    last = parts.pop()
    tail = last[: size - (total - len(last))]
    tail = tail[: tail.rfind(b"\n") + 1]
    if tail and verdict(page, peer, tail) is None:
        parts.append(tail)
    return parts


def cut(data, size, page, peer):
    """The document cut to at most `size` bytes at a blank line, so that nothing it opens is
    left open: the latest such cut that passes the same check as a whole document, or None."""
    end = len(data) if len(data) <= size else data.rfind(b"\n\n", 0, size) + 1
    for _ in range(8):
        if end <= 0:
            return None
        part = data[:end]
        if verdict(page, peer, part) is None:
            return part
        end = data.rfind(b"\n\n", 0, end - 1) + 1
    return None


def share_level(sizes, size):
    """The largest share s such that every document cut to at most s bytes sums to `size`:
    small documents come whole, large ones give way."""
    low, high = 0, max(sizes)
    while low < high:
        mid = (low + high + 1) // 2
        if sum(min(n, mid) for n in sizes) <= size:
            low = mid
        else:
            high = mid - 1
    return low


def mixed(docs, size, page, peer):
    """Every document in turn, the large ones cut to a common share, so that the input holds
    all of them rather than the first in path order; repeated until `size` bytes when they are
    fewer. Returned as the list of pieces to join."""
    if sum(len(piece(d[1])) for d in docs) <= size:
        return concatenated(docs, size, page, peer)
    level = share_level([len(piece(d[1])) for d in docs], size)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        parts = list(pool.map(lambda d: cut(d[1], level - 1, page, peer), docs))
    return [piece(p) for p in parts if p]


def join_check(parts, page):
    """The joined input's page length and the sum of its parts' pages: a document left open at
    a join would make the first far shorter."""
    whole = len(output(page, b"".join(parts)))
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return whole, sum(pool.map(lambda part: len(output(page, part)), parts))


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
    p.add_argument("--page", required=True, help="the program that makes the page")
    p.add_argument("--peer", required=True, help="a renderer whose output lengths to compare with")
    p.add_argument("--docs", default="/usr/share/doc")
    args = p.parse_args()

    found = documents(args.docs)
    if not found:
        sys.exit("no Markdown files under %s" % args.docs)
    docs, left_out = screened(found, args.page, args.peer)
    if not docs:
        sys.exit("no document under %s keeps its content" % args.docs)
    readmes = [d for d in docs if os.path.basename(d[0]).lower().startswith("readme")] or docs
    typical, medium = closest(readmes, TYPICAL), closest(docs, MEDIUM)
    pieces = concatenated(docs, LARGE, args.page, args.peer)
    large, used = b"".join(pieces), len(pieces)
    whole, parts = join_check(pieces, args.page)
    if abs(whole - parts) > JOIN_TOLERANCE * parts:
        sys.exit("the joined input's page is %d bytes, its parts' pages %d: something is left "
                 "open at a join" % (whole, parts))

    mix = mixed(docs, LARGE, args.page, args.peer)
    mix_whole, mix_parts = join_check(mix, args.page)
    if abs(mix_whole - mix_parts) > JOIN_TOLERANCE * mix_parts:
        sys.exit("the mixed input's page is %d bytes, its parts' pages %d: something is left "
                 "open at a join" % (mix_whole, mix_parts))

    os.makedirs(args.outdir, exist_ok=True)
    inputs = [("readme-5k.md", typical[1], typical[0]),
              ("doc-64k.md", medium[1], medium[0]),
              ("docs-10m.md", large, "%d files of %d under %s, in path order" %
               (min(used, len(docs)), len(found), args.docs)),
              ("docs-mix-10m.md", b"".join(mix), "%d of the %d files under %s in turn, the "
               "large ones cut" % (len(mix), len(found), args.docs))]
    for name in sorted(os.listdir(WRITTEN)):
        with open(os.path.join(WRITTEN, name), "rb") as f:
            inputs.append((name, f.read(), "bench/inputs/" + name))
    manifest = {}
    for name, data, source in inputs:
        with open(os.path.join(args.outdir, name), "wb") as f:
            f.write(data)
        manifest[name] = {"bytes": len(data), "source": source}
    manifest["docs-10m.md"].update(page=whole, parts_pages=parts)
    manifest["docs-mix-10m.md"].update(page=mix_whole, parts_pages=mix_parts)
    manifest["peer"] = os.path.basename(args.peer)
    manifest["left_out"] = left_out
    open(os.path.join(args.outdir, "empty.md"), "wb").close()
    with open(os.path.join(args.outdir, "envelope.json"), "wb") as f:
        f.write(envelope())
    with open(os.path.join(args.outdir, "secret_api_key"), "w") as f:
        f.write("bench-secret-key\n")
    with open(os.path.join(args.outdir, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1)
    for name, data, source in inputs:
        print("%-14s %9d bytes  %s" % (name, len(data), source))
    print("docs-10m page: %d bytes; its parts' pages: %d bytes" % (whole, parts))
    print("docs-mix-10m page: %d bytes; its parts' pages: %d bytes" % (mix_whole, mix_parts))
    for d in left_out:
        print("left out: %s (%s; page %d bytes, peer %d)" % (d["path"], d["why"], d["page"],
                                                             d["peer"]))


if __name__ == "__main__":
    main()
