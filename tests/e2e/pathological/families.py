#!/usr/bin/env python3
"""The adversarial input families: Markdown (and raw HTML) shapes on which a scan that fails and
is retried at the next position would make pagewright's cost grow faster than its input. Each
family is a function of n whose output grows linearly with n, about n bytes, so that a program's
time at n, 2n and 4n shows how it grows.

Used as a module (FAMILIES, name to Family; Family.build(n) gives the bytes) by the scaling check
and by the engine's differential tests, and as a program:

    families.py list [--n N]      the families, their sizes at n and what each one stresses
    families.py gen NAME N        one input on standard output
    families.py check             every family is deterministic and grows linearly with n
"""

import argparse
import dataclasses
import math
import sys
from typing import Callable


@dataclasses.dataclass(frozen=True)
class Family:
    name: str
    cost: str  # what a plain implementation that retries failed scans would cost
    stresses: str  # the scan or structure the family is aimed at
    build: Callable[[int], bytes]


FAMILIES = {}


def family(cost, stresses):
    def register(fn):
        name = fn.__name__
        FAMILIES[name] = Family(name, cost, stresses, lambda n: fn(max(int(n), 1)).encode("utf-8"))
        return fn

    return register


def times(unit, n, share=1.0):
    """`unit` repeated to fill about `share` of n bytes (at least once)."""
    return unit * max(1, int(n * share) // len(unit.encode("utf-8")))


def filled(text, n):
    """`text` repeated and cut to exactly n bytes (ASCII text only)."""
    return (text * (n // len(text) + 1))[:n]


# Ordinary documents, for calibration.

BASELINE_CHUNK = """# A heading with *emphasis*

A paragraph of ordinary prose with **strong** words, a [link](https://example.com/page "Title"),
some `inline code`, an autolink <https://example.org/x> and an entity &amp; or two &copy;.
It goes on over a second line_with_underscores and ends here.

- a tight list item
- another one with [a reference][ref]
  - a nested item

> A quote with *emphasis*
> over two lines.

    indented code block
    with two lines

[ref]: /target "Reference title"

"""


@family("linear", "the whole pipeline on ordinary prose (the calibration family)")
def baseline_mixed(n):
    return times(BASELINE_CHUNK, n)


# Emphasis and links.


@family("linear", "emphasis: single and double delimiter rules, the closer is the first candidate")
def nested_strong_emph(n):
    k = max(1, (n - 1) // 14)
    return "*a **a " * k + "b" + " a** a*" * k


@family("quadratic", "link text: the bracket scan, retried at every '['")
def link_openers_no_closers(n):
    return times("[a", n)


@family("quadratic", "link text bracket scan and the emphasis closer search skipping '['")
def link_openers_emph_closers(n):
    return times("[ a_", n)


@family("quadratic", "inline destination and title scans to ')' or the closing quote")
def unclosed_link_dest(n):
    # Unclosed destinations, unclosed titles, and "](" links that never close, a third each.
    return times("[a](b", n, 1 / 3) + times('[a](b "t', n, 1 / 3) + times("]([\n", n, 1 / 3)


@family("quadratic", "link text: the bracket level never returns to 0, at '!' and at '['")
def image_bracket_soup(n):
    return times("![[]()", n)


@family("quadratic", "link text bracket scan and the lower-casing of the text for a reference")
def nested_brackets(n):
    k = max(1, (n - 1) // 2)
    return "[" * k + "a" + "]" * k


@family("quadratic", "a '^' opening a bracket level like '[' in the link text scan")
def caret_bracket(n):
    return times("^[a]", n)


@family("quadratic", "emphasis closer search: '[' stretches skipped, restarts after each delimiter")
def emph_bracket_fallback(n):
    return "**a" + "[*" * max(1, (n - 3) // 2)


@family("linear (16 scans)", "link text read again at each nesting level, up to the limit")
def link_nesting_limit(n):
    depth = 18
    return "[" * depth + filled("nested link text ", n) + "](/u)" * depth


# Code spans, line breaks, raw HTML inline.


@family("n^1.5", "code span: the closer is the first later run at least as long as the opener")
def backtick_ladder(n):
    k = max(1, math.isqrt(2 * n))
    return "".join("e" + "`" * run for run in range(k, 0, -1))


@family("quadratic", "code span: the opener's length counted again at every backtick of a run")
def backtick_run(n):
    return "a" + "`" * n + "b"


@family("quadratic", "hard line break: the rest of a space run counted again at every space")
def space_run(n):
    return "a" + " " * n + "b"


@family("quadratic", "inline '<!--': the search for '-->' from every opener")
def unclosed_comment(n):
    return "</" + times("<!--", n)


@family("quadratic", "inline tags: the scheme form's scan to white space, the tag's scan to '>'")
def unclosed_angle(n):
    return times("<ab:c", n, 5 / 8) + times(" <b", n, 3 / 8)


@family("linear (4 nodes per 7 bytes)", "long sibling chains of text nodes, freed without recursion")
def many_text_nodes(n):
    return times("\\*&amp;", n)


# Blocks.


@family("linear (16 copies)", "block quote content copied per level, nesting limit 16")
def nested_block_quotes(n):
    return "> " * max(1, (n - 1) // 2) + "a"


@family("linear (16 copies)", "list item content copied per level, nesting limit 16")
def deeply_nested_lists(n):
    cycle = "".join("    " * depth + "* a\n" for depth in range(20))
    return times(cycle, n)


@family("quadratic", "HTML block: the search for its end tag, retried at every block start")
def html_block_unclosed(n):
    return times("<div>\n\n", n)


@family("quadratic", "HTML comment block: the search for '-->', retried at every block start")
def html_comment_block(n):
    return times("<!--\n\n", n)


@family("linear", "a long list: tight items with sub-items, then loose ones")
def long_list(n):
    # Two lists with a paragraph between them, so that the first one stays tight.
    tight = times("- tight item\n  - sub-item\n", n, 0.5)
    loose = times("- loose item\n\n  - sub-item\n\n", n, 0.5)
    return tight + "\nbetween the lists\n\n" + loose


# Optional block syntax (fenced code, pipe tables, heading ids). Plain text to the core syntax;
# tarnwick_extension_scaling times them with the features on.


@family("quadratic", "an unclosed fence: the search for its closing run, retried at every line")
def fence_unclosed(n):
    return "````\n" + times("```\n~~~~\ncode\n", n)


@family("quadratic", "fence openers that fail on a backtick in the info, in one paragraph")
def fence_openers_in_paragraph(n):
    return times("```a`\n", n)


@family("linear (16 copies)", "unclosed fences opening list items and quotes")
def fences_in_containers(n):
    return times("- ```\n  - x\n> ```\n> x\n", n)


@family("quadratic", "a table's header of many columns over rows of one byte to fill in")
def table_short_rows(n):
    columns = max(1, n // 100)
    head = "|a" * columns + "\n" + "|-" * columns + "\n"
    return head + times("x\n", n)


@family("linear", "a header and delimiter row of as many columns as the input is long")
def table_wide(n):
    columns = max(1, n // 6)
    return "|a" * columns + "\n" + "|:-:" * columns + "\n"


@family("quadratic", "header rows whose delimiter row has one cell too many, in one paragraph")
def table_near_miss(n):
    return times("a|b\n-|-|-\n", n)


@family("linear", "a long table of short rows with escaped pipes")
def table_long(n):
    return "a|b|c\n-|:-:|-:\n" + times("`\\|`|*x*\\||\n", n)


@family("quadratic", "headings of one text, whose made ids are numbered to stay unique")
def heading_same_text(n):
    return times("# Same {#same}\n# Same\n", n)


# Reference definitions.


@family("linear", "reference definitions: the table and the Unicode lower-casing of labels")
def many_references(n):
    defs, uses, size, i = [], [], 0, 0
    while size < n:
        label = "ключ %d" % i
        d = "[%s]: /u%d\n" % (label, i)
        u = "see [%s], " % label.upper()  # "[a] [b]" would be one link to b
        defs.append(d)
        uses.append(u)
        size += len(d.encode("utf-8")) + len(u.encode("utf-8"))
        i += 1
    return "".join(defs) + "\n" + "".join(uses) + "\n"


@family("quadratic output, held by the expansion budget",
        "one long destination used many times: each use copies it into the output")
def ref_instantiations(n):
    m = max(1, n // 400)
    return "[r]: /" + "d" * m + "\n\n" + "[r] " * m + "\n"


@family("linear", "paragraph lines that look like definitions but are not, each one tried")
def ref_def_near_miss(n):
    lines = (
        "[label] no colon after the label\n"
        "[label]: <unclosed destination\n"
        '[label]: /dest "unclosed title\n'
        "[unclosed label: /dest\n"
    )
    return times(lines, n)


# Footnotes (with the feature on; without it these are references and paragraphs).


@family("linear", "footnotes: thousands of definitions and references, numbered and listed")
def many_footnotes(n):
    uses, defs, size, i = [], [], 0, 0
    while size < n:
        u = "text[^n%d] and again[^N%d], " % (i, i)
        d = "[^n%d]: note %d with [^n%d] inside\n    and a second line\n" % (i, i, i + 1)
        uses.append(u)
        defs.append(d)
        size += len(u) + len(d)
        i += 1
    return "".join(uses) + "\n\n" + "".join(defs)


@family("linear", "footnote references to undefined labels and '[^' openers without a ']'")
def footnote_reference_misses(n):
    return "x[^def]\n\n[^def]: defined\n\n" + times("[^undefined] [^ [^[^x [^def ", n) + "\n"


@family("linear", "one footnote of many indented and lazy lines, then one that is all blanks")
def footnote_long_text(n):
    body = times("    indented line of the note\nlazy line of the note\n", n, 0.5)
    blanks = times("\n    \n", n, 0.5)
    return "a[^1][^2]\n\n[^1]: first\n" + body + "\n[^2]: second\n" + blanks + "    end\n"


# Definition lists (with the feature on; without it, paragraphs).


@family("linear", "definition lists: many terms and definitions, loose, with lazy lines")
def many_definitions(n):
    return times("Term *one*\n: first definition\nlazy line\n\n: second, loose\n\n", n)


@family("linear", "definition lists nested in definitions, past the nesting limit, again and again")
def nested_definition_lists(n):
    nest = "".join("    " * d + "T%d\n" % d + "    " * d + ": d\n" for d in range(20))
    return times(nest + "\n", n)


# The sanitiser's side.


@family("linear", "the skip stack and the count of skipped elements")
def skip_stack(n):
    k = max(1, n // 24)
    return "<a>" * k + "<object>" * k + "x" + "</object>" * k + "</a>" * k + "\n"


@family("linear", "attributes: many repeats, value patterns on long values, a long URL path")
def attr_stress(n):
    titles = ' title="t"' * max(1, n // 20)
    lang = "a" * max(1, n // 2)
    path = "/" + "p" * max(1, n // 4)
    return '<p%s lang="%s"><a href="%s">x</a></p>\n' % (titles, lang, path)


@family("linear", "a long name after '&' in link text, a destination, an attribute, an HTML block")
def entity_long_name(n):
    name = "&" + filled("abc123", max(1, n // 4 - 30))
    return '[%s](/%s)\n\n<p title="%s">%s</p>\n' % (name, name, name, name)


@family("linear (2 nodes per reference)",
        "runs of character references of every form in text, link text, a title and alt text")
def entity_runs(n):
    run = times("&copy;&lt;&#169;&#x1F600;&#0;&foo;&#12a;&copyx;&amp ", n, 1 / 4)
    return '%s\n\n[%s](/u "%s") ![%s](/i)\n' % (run, run, run, run)


@family("linear", "the HTML tokenizer on broken markup inside one HTML block")
def raw_html_soup(n):
    # Each line closes what it opens, so that the tokenizer meets every kind of break on every
    # line rather than one endless value or comment.
    soup = ("<a b='c <d' e=\"f &amp &#x; &#99999999;\" &notin; &# <!-- -- x --> <? x > </ x> "
            "<p/ <img src=x onerror=y> <br/<hr// > <![CDATA[ z ]]> </div x=\"y\"> text &amp\n")
    return "<div>\n" + times(soup, n)


# The optional inline features (they matter only with the syntax setting on).


@family("quadratic", "tilde openers without closers, and closers inside words and longer runs")
def tilde_openers(n):
    return times("~a ~~b a~c~d ~~~e ~f~~ ", n)


@family("quadratic", "bare addresses that fail late: bad domains, '@' without a domain, "
        "closing parentheses and references trimmed from the end")
def bare_link_near_misses(n):
    unit = ("www.a_b.c http://x_y a@b a.b-c@d- (www.x.org/(((q)))))) "
            "http://a.b/c&amp;d; x@y.z_ _www.q.r_ ")
    return times(unit, n)


@family("quadratic", "long runs of e-mail bytes holding underscores and the letters web "
        "addresses start with, read back from their '@' or ending in none")
def email_local_runs(n):
    run = times("x_awa_w.h_f-1+", n, 1 / 2)
    return run + "@a.bc " + run + " z_\n"


@family("quadratic", "emphasis openers inside words, whose closers come much later")
def intra_word_openers(n):
    return times("a*b c_d e**f ", n) + "*g* _h_\n"

# The program side.


def list_families(args):
    rows = [(f.name, str(len(f.build(args.n))), f.cost, f.stresses) for f in FAMILIES.values()]
    head = ("family", "bytes", "cost of retried scans", "stresses")
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(3)]
    print("n = %d" % args.n)
    for r in [head] + rows:
        print("  ".join(x.ljust(w) for x, w in zip(r[:3], widths)) + "  " + r[3])


def generate(args):
    if args.name not in FAMILIES:
        sys.exit("no family %r; families.py list names them" % args.name)
    sys.stdout.buffer.write(FAMILIES[args.name].build(args.n))


def check(args):
    """Each family gives the same bytes for the same n, and its size grows by four (within a
    little rounding) from n to 4n: a family that grew faster would make a linear program look
    quadratic, one that grew slower would hide a quadratic one."""
    failures = 0
    for f in FAMILIES.values():
        small, large = f.build(args.n), f.build(4 * args.n)
        growth = len(large) / len(small)
        problems = []
        if f.build(args.n) != small:
            problems.append("not deterministic")
        if not 3.6 <= growth <= 4.4:
            problems.append("grows %.2fx from n to 4n" % growth)
        if f.name != "ref_instantiations" and not args.n / 2 <= len(small) <= 2 * args.n:
            problems.append("%d bytes at n = %d" % (len(small), args.n))
        if problems:
            failures += 1
            print("FAIL %s: %s" % (f.name, ", ".join(problems)))
    print("%d families, %d failed" % (len(FAMILIES), failures))
    return 1 if failures else 0


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = p.add_subparsers(dest="command", required=True)
    ls = sub.add_parser("list", help="list the families")
    ls.add_argument("--n", type=int, default=10000)
    ls.set_defaults(run=list_families)
    gen = sub.add_parser("gen", help="write one input to standard output")
    gen.add_argument("name")
    gen.add_argument("n", type=int)
    gen.set_defaults(run=generate)
    ck = sub.add_parser("check", help="check that every family grows linearly")
    ck.add_argument("--n", type=int, default=20000)
    ck.set_defaults(run=check)
    args = p.parse_args()
    return args.run(args) or 0


if __name__ == "__main__":
    sys.exit(main())
