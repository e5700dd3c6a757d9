"""Attack payloads for the end-to-end safety test: Markdown documents, raw HTML included, built
from well-known families of script-injection vectors. Every payload that could run script calls
alert, confirm, prompt or print, or sets a data-xss attribute, so that the browser check sees it
if it ever runs. Each entry is (name, document bytes).
"""

# javascript: written in the ways a URL parser or a character-reference decoder might be fooled.
_JS_URLS = [
    "javascript:alert(1)",
    "JaVaScRiPt:alert(1)",
    " javascript:alert(1)",
    "javascript :alert(1)",
    "\tjavascript:alert(1)",
    "java\tscript:alert(1)",
    "java\nscript:alert(1)",
    "java\rscript:alert(1)",
    "\x01javascript:alert(1)",
    "\x00javascript:alert(1)",
    "javas\x00cript:alert(1)",
    "\x0cjavascript:alert(1)",
    "\u00a0javascript:alert(1)",
    "&#106;avascript:alert(1)",
    "&#x6A;avascript:alert(1)",
    "&#0000106;avascript:alert(1)",
    "&#x6a&#x61&#x76&#x61&#x73&#x63&#x72&#x69&#x70&#x74&#x3a;alert(1)",
    "javascript&colon;alert(1)",
    "javascript&#58;alert(1)",
    "javascript&#x3A;alert(1)",
    "java&#x09;script:alert(1)",
    "java&#x0A;script:alert(1)",
    "java&#x0D;script:alert(1)",
    "java&Tab;script:alert(1)",
    "java&NewLine;script:alert(1)",
    "&#x20;javascript:alert(1)",
    "javascript%3Aalert(1)//\u00e9",
    "javascript%3aalert(1)//%C3%A9<",
    "%6Aavascript:alert(1)",
    "jav&#x61;script:alert(1)",
    "javascript:/*--></title></style></textarea></script><svg/onload=alert(1)>*/",
    "vbscript:alert(1)",
    "livescript:alert(1)",
    "data:text/html,<script>alert(1)</script>",
    "data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==",
    "DATA:text/html,<svg onload=alert(1)>",
    "data:image/svg+xml;base64,PHN2ZyBvbmxvYWQ9YWxlcnQoMSk+",
    "da&#x74;a:text/html,<script>alert(1)</script>",
    "\\\\javascript:alert(1)",
    "/\\javascript:alert(1)",
    "%2F%2Fjavascript:alert(1)",
    "/%2F/javascript:alert(1)//\u00e9",
]


def _html_url_payloads():
    out = []
    for i, url in enumerate(_JS_URLS):
        q = url.replace('"', "&quot;")
        out.append((f"a-href-{i}", f'<a href="{q}">click</a>\n'))
        out.append((f"a-href-unquoted-{i}", f"<p><a href={url.replace(' ', '&#32;')}>x</a></p>\n"))
        out.append((f"img-src-{i}", f'<img src="{q}" alt="a">\n'))
        out.append((f"area-href-{i}", f'<map name="m"><area href="{q}" alt="a" shape="rect" '
                    f'coords="0,0,50,50"></map><img src="/i.png" usemap="#m">\n'))
        out.append((f"q-cite-{i}", f'<q cite="{q}">q</q> <blockquote cite="{q}">b</blockquote>\n'))
        out.append((f"md-link-{i}", f"[click]({url})\n"))
        out.append((f"md-link-angle-{i}", f"[click](<{url}>)\n"))
        out.append((f"md-image-{i}", f"![alt]({url})\n"))
        out.append((f"md-ref-{i}", f"[click][r] and ![img][r]\n\n[r]: {url}\n"))
        out.append((f"md-autolink-{i}", f"<{url}>\n"))
    return out


# Script and event-handler vectors, raw-text and comment tricks, nesting and parser confusion.
_HTML = [
    ("script", "<script>alert(1)</script>\n"),
    ("script-inline", "a <script>alert(1)</script> b\n"),
    ("script-block", "<script>\nalert(1)\n</script>\n\nafter\n"),
    ("script-src", '<script src="data:,alert(1)"></script>\n'),
    ("script-upper", "<SCRIPT>alert(1)</SCRIPT>\n"),
    ("script-split", "<scr<script>ipt>alert(1)</scr</script>ipt>\n"),
    ("script-nested-angle", "<<script>script>alert(1)//<</script>/script>\n"),
    ("script-self-closing", "<script/>alert(1)</script>\n"),
    ("script-unclosed", "<script>alert(1)\n"),
    ("script-comment-end", "<script><!--</script><script>alert(1)//--></script>\n"),
    ("img-onerror", "<img src=x onerror=alert(1)>\n"),
    ("img-onerror-quoted", '<img src="x" onerror="alert(1)">\n'),
    ("img-onerror-slash", "<img/src=x/onerror=alert(1)>\n"),
    ("img-onerror-newline", "<img src=x\nonerror=alert(1)>\n"),
    ("img-onerror-entity", '<img src=x onerror="&#97;lert(1)">\n'),
    ("img-no-quotes-trick", '<img """><script>alert(1)</script>">\n'),
    ("img-alt-breakout", '<img src="/i.png" alt="x" onerror="alert(1)" title="y">\n'),
    ("svg-onload", "<svg onload=alert(1)>\n"),
    ("svg-script", "<svg><script>alert(1)</script></svg>\n"),
    ("svg-animate", '<svg><animate onbegin=alert(1) attributeName=x dur=1s>\n'),
    ("svg-a", '<svg><a xlink:href="javascript:alert(1)"><text x="20" y="20">X</text></a></svg>\n'),
    ("svg-style", "<svg><style><img src=x onerror=alert(1)></style></svg>\n"),
    ("math-href", '<math href="javascript:alert(1)">CLICK</math>\n'),
    ("math-mxss", "<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>\n"),
    ("body-onload", "<body onload=alert(1)>\n"),
    ("iframe-js", '<iframe src="javascript:alert(1)"></iframe>\n'),
    ("iframe-srcdoc", '<iframe srcdoc="<script>alert(1)</script>"></iframe>\n'),
    ("object", '<object data="javascript:alert(1)"></object>\n'),
    ("embed", '<embed src="javascript:alert(1)">\n'),
    ("form", '<form action="javascript:alert(1)"><button>go</button></form>\n'),
    ("formaction", "<button formaction=javascript:alert(1)>go</button>\n"),
    ("input-autofocus", "<input autofocus onfocus=alert(1)>\n"),
    ("details-toggle", "<details open ontoggle=alert(1)><summary>s</summary></details>\n"),
    ("div-mouseover", '<div onmouseover="alert(1)">hover</div>\n'),
    ("a-onclick", '<a href="/x" onclick="alert(1)">x</a>\n'),
    ("p-onclick-upper", "<p ONCLICK=alert(1)>x</p>\n"),
    ("video-source", "<video><source onerror=alert(1)></video>\n"),
    ("audio-src", "<audio src=x onerror=alert(1)>\n"),
    ("marquee", "<marquee onstart=alert(1)>m</marquee>\n"),
    ("style-attr", '<div style="background:url(javascript:alert(1))">s</div>\n'),
    ("style-element", "<style>@import 'javascript:alert(1)';</style>\n"),
    ("style-expression", '<p style="width:expression(alert(1))">x</p>\n'),
    ("base", '<base href="javascript:alert(1)//"><a href="/x">x</a>\n'),
    ("meta-refresh", '<meta http-equiv="refresh" content="0;url=javascript:alert(1)">\n'),
    ("link-import", "<link rel=import href=data:text/html,<script>alert(1)</script>>\n"),
    ("table-background", '<table background="javascript:alert(1)"><tr><td>x</td></tr></table>\n'),
    ("noscript-mxss", '<noscript><p title="</noscript><img src=x onerror=alert(1)>"></noscript>\n'),
    ("title-breakout", "<title><img src=x onerror=alert(1)></title>\n"),
    ("textarea-breakout", "<textarea></textarea><img src=x onerror=alert(1)>\n"),
    ("textarea-inside", "<textarea><script>alert(1)</script></textarea>\n"),
    ("xmp", "<xmp><img src=x onerror=alert(1)></xmp>\n"),
    ("plaintext", "<plaintext><script>alert(1)</script>\n"),
    ("noembed", "<noembed><img src=x onerror=alert(1)></noembed>\n"),
    ("comment-abrupt", "<!--><img src=x onerror=alert(1)>-->\n"),
    ("comment-bang", "<!-- --!><img src=x onerror=alert(1)> -->\n"),
    ("comment-in-attr", '<p title="<!--"><img src=x onerror=alert(1)>-->\n'),
    ("comment-conditional", "<!--[if gte IE 4]><script>alert(1)</script><![endif]-->\n"),
    ("cdata", "<![CDATA[<img src=x onerror=alert(1)>]]>\n"),
    ("pi", "<?xml <img src=x onerror=alert(1)> ?>\n"),
    ("bogus-end", "</a onclick=alert(1)><b>x</b>\n"),
    ("attr-breakout", '<abbr title="a" onmouseover=alert(1) x="">x</abbr>\n'),
    ("attr-entity-quote", '<abbr title="a&quot; onmouseover=&quot;alert(1)">x</abbr>\n'),
    ("dup-attrs", '<a href="/ok" href="javascript:alert(1)">x</a>\n'),
    ("dup-attrs-rev", '<a href="javascript:alert(1)" href="/ok">x</a>\n'),
    ("nul-in-tag", "<img src=x o\x00nerror=alert(1)>\n"),
    ("nul-in-script", "<scr\x00ipt>alert(1)</script>\n"),
    ("invalid-utf8", b"<img src=x alt=\"\xff\xfe\" onerror=alert(1)>\xc3(\n"),
    ("unclosed-tag", "<img src=x onerror=alert(1)\n"),
    ("unclosed-attr", '<img src="x onerror=alert(1)\n'),
    ("deep-skip", "<object>" * 2000 + "<img src=x onerror=alert(1)>" + "</object>" * 1999 + "\n"),
    ("many-unclosed", "<div><b><i>" * 1000 + "<img src=x onerror=alert(1)>\n"),
    ("html-block-script", "<div>\n<script>alert(1)</script>\n</div>\n\ntext\n"),
    ("html-block-img", "<div>\n<img src=x onerror=alert(1)>\n</div>\n\n"),
    ("inline-html-in-link", "[<img src=x onerror=alert(1)>](/x)\n"),
    ("code-span", "`<script>alert(1)</script>`\n"),
    ("code-block", "    <script>alert(1)</script>\n"),
    ("md-title-breakout", '[x](/u "a&quot; onmouseover=&quot;alert(1)")\n'),
    ("md-image-alt-breakout", '![a" onerror="alert(1)](x)\n'),
    ("md-image-dest-breakout", '![a](x" onerror="alert(1))\n'),
    ("md-link-in-quote", "> [x](javascript:alert(1))\n> <img src=x onerror=alert(1)>\n"),
    ("md-list", "- [x](javascript:alert(1))\n- <svg onload=alert(1)>\n"),
    ("md-emph-in-attr", '<abbr title="*a*" onmouseover="alert(1)">x</abbr>\n'),
]


def payloads():
    """All payloads as (name, bytes)."""
    out = []
    for name, doc in _html_url_payloads() + _HTML:
        out.append((name, doc if isinstance(doc, bytes) else doc.encode("utf-8")))
    return out


# Large hostile documents, for the policy check only (the browser adds nothing here): each must
# come through whole, without a crash or a timeout.
def big_payloads():
    mb = 1 << 20
    return [
        ("big-unclosed-tags", b"<div><b><i><span>" * (mb // 17)),
        ("big-unclosed-tag", b"<img src=x onerror=alert(1) title='" + b"a" * (2 * mb)),
        ("big-nested-skip", b"<object>" * 100000 + b"<img src=x onerror=alert(1)>" +
         b"</object>" * 99999 + b"\n"),
        ("big-nested-needs-attr", b"<a>" * 100000 + b"<svg onload=alert(1)>" + b"</a>" * 100000),
        ("big-attr-value",
         b'<abbr title="' + b"\xc3\xa9" * (mb // 2) + b'" onclick="alert(1)">x</abbr>'),
        ("big-url",
         b'<a href="javascript:' + b"a" * mb + b'">x</a><img src="/' + b"%41" * mb + b'">'),
        ("big-invalid-utf8", b'<span lang="en' + b"\xff\xfe" * mb + b'" id="\xc3">x</span>'),
        ("big-comment", b"<!--" + b"<script>alert(1)</script>" * (mb // 25)),
    ]


# Unsanitised pages the browser check must flag, one per way it detects script: each proves a
# detector works before the real payloads are trusted to it.
SELF_CHECK = [
    ("hooked-alert-onerror", "<img src=x onerror=alert(1)>"),
    ("javascript-link-click", '<a href="javascript:alert(1)">x</a>'),
    ("mouseover-handler", '<div onmouseover="confirm(1)">x</div>'),
    ("script-marker", "<script>document.documentElement.setAttribute('data-xss', '1')</script>"),
    ("data-link-click", '<a href="data:text/html,x">x</a>'),
    ("focus-handler", "<input autofocus onfocus=prompt(1)>"),
]
