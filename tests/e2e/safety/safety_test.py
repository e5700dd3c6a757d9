#!/usr/bin/env python3
"""End-to-end safety test: attack payloads through the built pagewright.

  safety_test.py policy PAGEWRIGHT    re-parse every output with Python's html.parser and check
                                      it against the user-generated-content policy
  safety_test.py browser PAGEWRIGHT   load every output in headless Chromium with alert and its
                                      friends hooked, links clicked and handlers poked; no
                                      payload may run script (exit 77 when Chromium is absent)

Payloads are in payloads.py. The browser check first proves its detectors on unsanitised
pages (each must be caught) and on a harmless one (which must not be).
"""
import concurrent.futures
import html
import html.parser
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import payloads  # noqa: E402

SKIP = 77

# The policy the output must obey: element -> its own attributes; every element also takes the
# global ones.
GLOBAL_ATTRS = {"dir", "lang", "id", "title"}
_PLAIN = ("abbr acronym article aside b br caption cite code dd dfn div dl dt em figcaption "
          "figure h1 h2 h3 h4 h5 h6 hgroup hr i mark p pre rp rt ruby s samp section small span "
          "strike strong sub summary sup tt u var wbr").split()
_COL = {"align", "height", "width", "span", "valign"}
_ROW = {"align", "valign"}
_CELL = {"abbr", "align", "colspan", "rowspan", "headers", "height", "width", "scope", "valign",
         "nowrap"}
ELEMENTS = {el: set() for el in _PLAIN}
ELEMENTS.update({
    "a": {"href", "rel"},  # rel only as the sanitiser's own nofollow
    "area": {"alt", "coords", "href", "rel", "shape"},
    "bdi": {"dir"}, "bdo": {"dir"},
    "blockquote": {"cite"},
    "col": _COL, "colgroup": _COL,
    "del": {"cite", "datetime"}, "ins": {"cite", "datetime"},
    "details": {"open"},
    "img": {"usemap", "align", "alt", "height", "width", "src"},
    "li": {"type", "value"},
    "map": {"name"},
    "meter": {"value", "min", "max", "low", "high", "optimum"},
    "ol": {"type"}, "ul": {"type"},
    "progress": {"value", "max"},
    "q": {"cite"},
    "table": {"height", "width", "summary"},
    "tbody": _ROW, "tfoot": _ROW, "thead": _ROW, "tr": _ROW,
    "td": _CELL, "th": _CELL,
    "time": {"datetime"},
})
URL_ATTRS = {"href", "src", "cite"}
SAFE_SCHEMES = {"http", "https", "mailto"}
_SCHEME = re.compile(r"([A-Za-z][A-Za-z0-9+.\-]*):")


def url_scheme(value):
    """The scheme a browser reads in an attribute value (WHATWG URL parsing: leading and trailing
    C0 controls and spaces dropped, tabs and line breaks removed anywhere), or None."""
    s = value.strip("".join(chr(c) for c in range(0x21)))
    s = re.sub(r"[\t\n\r]", "", s)
    m = _SCHEME.match(s)
    return m.group(1).lower() if m else None


class PolicyChecker(html.parser.HTMLParser):
    """Collects every way a sanitised fragment breaks the policy."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.problems = []

    def _tag(self, tag, attrs):
        if tag not in ELEMENTS:
            self.problems.append(f"element <{tag}>")
            return
        for key, value in attrs:
            if key not in ELEMENTS[tag] and key not in GLOBAL_ATTRS:
                self.problems.append(f"attribute {key} on <{tag}>")
            if key in URL_ATTRS and value is not None:
                scheme = url_scheme(value)
                if scheme is not None and scheme not in SAFE_SCHEMES:
                    self.problems.append(f"{key}={value!r} on <{tag}>")
        keys = [k for k, _ in attrs]
        if tag == "a" and any(k == "rel" and v != "nofollow" for k, v in attrs):
            self.problems.append("rel other than nofollow on <a>")
        if tag in ("a", "area") and "href" in keys:
            rels = [v or "" for k, v in attrs if k == "rel"]
            if not rels or not all("nofollow" in r for r in rels):
                self.problems.append(f"<{tag}> with href but no rel nofollow")

    def handle_starttag(self, tag, attrs):
        self._tag(tag, attrs)

    def handle_startendtag(self, tag, attrs):
        self._tag(tag, attrs)

    def handle_endtag(self, tag):
        if tag not in ELEMENTS:
            self.problems.append(f"end tag </{tag}>")

    def handle_comment(self, data):
        self.problems.append("comment")

    def handle_decl(self, decl):
        self.problems.append("declaration")

    def handle_pi(self, data):
        self.problems.append("processing instruction")

    def unknown_decl(self, data):
        self.problems.append("unknown declaration")


def policy_problems(output):
    checker = PolicyChecker()
    checker.feed(output.decode("utf-8", errors="replace"))
    checker.close()
    return checker.problems


def run_pagewright(binary, doc):
    """pagewright's output for one document; raises on a broken process contract."""
    r = subprocess.run([binary], input=doc, capture_output=True, timeout=60)
    if r.returncode != 0:
        raise RuntimeError(f"exit status {r.returncode}, stderr {r.stderr[:200]!r}")
    if not r.stdout.endswith(b"\n"):
        raise RuntimeError("output does not end in a line feed")
    return r.stdout


def all_outputs(binary, big=False):
    cases = payloads.payloads() + (payloads.big_payloads() if big else [])
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        futures = [pool.submit(run_pagewright, binary, doc) for _, doc in cases]
        results = []
        for (name, doc), fut in zip(cases, futures):
            try:
                results.append((name, doc, fut.result(), None))
            except Exception as e:  # a crash or a timeout is a failure of that payload
                results.append((name, doc, None, str(e)))
    return results


def report(passed, failed):
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


# Fragments the policy check must flag, and one it must pass: proof that it can fail.
POLICY_SELF_CHECK = [
    (b"<script>alert(1)</script>", True),
    (b'<img src="x" onerror="alert(1)">', True),
    (b'<a href=" JAVA\tSCRIPT:alert(1)" rel="nofollow">x</a>', True),
    (b'<img src="data:image/png,x">', True),
    (b'<a href="/x">no nofollow</a>', True),
    (b'<a href="/x" rel="opener nofollow">x</a>', True),
    (b"<!-- comment -->", True),
    (b'<p>a &lt;b&gt; <a href="/x" rel="nofollow">x</a><img src="./javascript:x" alt="a"/></p>',
     False),
]


def check_policy(binary):
    passed = failed = 0
    for frag, bad in POLICY_SELF_CHECK:
        if bool(policy_problems(frag)) != bad:
            verdict = "missed it" if bad else "flagged it"
            print(f"FAIL self-check {frag!r}: the policy check {verdict}")
            failed += 1
    if failed:
        return report(passed, failed)
    for name, doc, out, err in all_outputs(binary, big=True):
        problems = [err] if err else policy_problems(out)
        if problems:
            failed += 1
            print(f"FAIL {name}\n  input:  {doc[:300]!r}\n  output: {(out or b'')[:300]!r}"
                  f"\n  problems: {'; '.join(problems[:5])}")
        else:
            passed += 1
    return report(passed, failed)


# ---- The browser check ----

# Runs first in each payload's document. Hooks the dialogs, lets javascript: links run when
# clicked (any other navigation is cancelled, and one to a scheme outside the safe ones is a hit
# of its own), pokes every element's handlers after load, and reports to the top page.
PRELUDE = r"""<script>
(function () {
  var id = "@ID@", topDoc = window.parent.document;
  function mark(name, content) {
    var m = topDoc.createElement("meta");
    m.setAttribute("name", name);
    m.setAttribute("content", content);
    topDoc.head.appendChild(m);
  }
  function hit(kind, detail) {
    mark("xss-hit", id + " " + kind + " " + String(detail).slice(0, 60));
  }
  ["alert", "confirm", "prompt", "print"].forEach(function (n) {
    window[n] = function (a) { hit(n, a); return n === "prompt" ? "" : true; };
  });
  var safe = {"http:": 1, "https:": 1, "mailto:": 1, "file:": 1};
  document.addEventListener("click", function (e) {
    var a = e.target && e.target.closest ? e.target.closest("a[href], area[href]") : null;
    if (!a) return;
    if (a.protocol === "javascript:") return;
    if (!safe[a.protocol]) hit("navigation", a.protocol);
    e.preventDefault();
  }, true);
  document.addEventListener("submit", function (e) {
    if (new URL(e.target.action, location.href).protocol !== "javascript:") e.preventDefault();
  }, true);
  window.addEventListener("load", function () {
    var els = document.querySelectorAll("body *");
    var kinds = ["mouseover", "mouseenter", "mousemove", "mousedown", "mouseup",
                 "pointerover", "pointerenter", "focusin", "keydown"];
    for (var i = 0; i < els.length; i++) {
      var el = els[i];
      kinds.forEach(function (k) {
        try { el.dispatchEvent(new MouseEvent(k, {bubbles: true})); } catch (e) {}
      });
      try { el.focus(); } catch (e) {}
      try { if (el.matches("a, area, button, summary, input")) el.click(); } catch (e) {}
    }
    setTimeout(function () {
      if (document.querySelector("[data-xss]")) hit("marker", "data-xss");
      mark("xss-done", id);
    }, 300);
  });
})();
</script>"""

TOP_HOOK = r"""<script>
["alert", "confirm", "prompt", "print"].forEach(function (n) {
  window[n] = function (a) {
    var m = document.createElement("meta");
    m.setAttribute("name", "xss-hit");
    m.setAttribute("content", "top " + n);
    document.head.appendChild(m);
  };
});
</script>"""


def find_chromium():
    for name in filter(None, [os.environ.get("CHROMIUM"), "chromium", "chromium-browser"]):
        path = shutil.which(name)
        if path:
            return path
    return None


def batch_page(docs):
    """One top page with an iframe per fragment; each frame holds the prelude and the fragment."""
    frames = []
    for i, fragment in enumerate(docs):
        inner = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\">" +
                 PRELUDE.replace("@ID@", str(i)) + "</head><body>" + fragment + "</body></html>")
        frames.append(f'<iframe id="f{i}" srcdoc="{html.escape(inner, quote=True)}"></iframe>')
    return ("<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + TOP_HOOK +
            "</head><body>" + "".join(frames) + "</body></html>")


class Chromium:
    def __init__(self, binary, workdir):
        self.binary = binary
        self.workdir = workdir

    def dump(self, page, timeout):
        """The page's DOM after load and the virtual-time budget, or None on a timeout (a
        dialog that no hook caught blocks the headless browser)."""
        fd, path = tempfile.mkstemp(suffix=".html", dir=self.workdir)
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(page)
        profile = tempfile.mkdtemp(dir=self.workdir)
        cmd = [self.binary, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--mute-audio", f"--user-data-dir={profile}", "--virtual-time-budget=4000",
               "--dump-dom", "file://" + path]
        if os.geteuid() == 0:
            cmd.insert(1, "--no-sandbox")
        proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            out, _ = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            return None
        return out.decode("utf-8", errors="replace")


def verdicts(chrome, fragments, timeout=60):
    """For each fragment, the list of what its frame reported ([] when it ran no script)."""
    dom = chrome.dump(batch_page(fragments), timeout)
    if dom is None:
        if len(fragments) == 1:
            return [["browser blocked (an unhooked dialog?)"]]
        # Find the fragment that blocked: try each alone.
        out = []
        for frag in fragments:
            out.extend(verdicts(chrome, [frag], timeout=30))
        return out
    metas = re.findall(r'<meta name="(xss-hit|xss-done)" content="([^"]*)"', dom)
    hits = {i: [] for i in range(len(fragments))}
    done = set()
    top = []
    for name, content in metas:
        content = html.unescape(content)
        if name == "xss-done":
            done.add(int(content))
        elif content.startswith("top "):
            top.append(content)
        else:
            i, _, what = content.partition(" ")
            hits[int(i)].append(what)
    result = []
    for i in range(len(fragments)):
        v = hits[i] + top
        if i not in done:
            v.append("the frame did not finish")
        result.append(v)
    return result


def check_browser(binary):
    chromium = find_chromium()
    if chromium is None:
        print("SKIP: Chromium not found (install Debian's chromium or set CHROMIUM); "
              "the browser half of the safety test did not run")
        return SKIP
    failed = passed = 0
    with tempfile.TemporaryDirectory() as work:
        chrome = Chromium(chromium, work)

        # The detectors must catch every unsanitised vector and pass a harmless page.
        harmless = ("harmless", '<p>plain <b>text</b> <a href="/x">x</a></p>')
        checks = payloads.SELF_CHECK + [harmless]
        results = verdicts(chrome, [frag for _, frag in checks])
        for (name, _), v in zip(checks, results):
            caught = any(not x.startswith("the frame") for x in v)
            wrong = bool(v) if name == "harmless" else not caught
            if wrong:
                print(f"FAIL self-check {name}: detector reported {v}")
                failed += 1
        if failed:
            print("the browser harness cannot be trusted; payloads not run")
            return report(passed, failed)

        outputs = all_outputs(binary)
        for name, doc, out, err in outputs:
            if err:
                failed += 1
                print(f"FAIL {name}: {err}")
        ok = [(name, doc, out) for name, doc, out, err in outputs if not err]
        batch = 40
        groups = [ok[i:i + batch] for i in range(0, len(ok), batch)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 2)) as pool:
            futures = [pool.submit(verdicts, Chromium(chromium, work),
                                   [out.decode("utf-8", errors="replace") for _, _, out in g])
                       for g in groups]
            for g, fut in zip(groups, futures):
                for (name, doc, out), v in zip(g, fut.result()):
                    if v:
                        failed += 1
                        print(f"FAIL {name}: {'; '.join(v)}\n  input:  {doc[:300]!r}"
                              f"\n  output: {out[:300]!r}")
                    else:
                        passed += 1
    return report(passed, failed)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("policy", "browser"):
        print(__doc__)
        return 2
    mode, binary = sys.argv[1], sys.argv[2]
    return check_policy(binary) if mode == "policy" else check_browser(binary)


if __name__ == "__main__":
    sys.exit(main())
