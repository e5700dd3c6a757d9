// The user-generated-content policy, judged by what it does to fragments: what it keeps, what it
// drops, and the attribute values it lets through.
#include <gtest/gtest.h>

#include <string>

#include "scourwell/policies.h"
#include "scourwell/sanitize.h"

namespace scourwell {
namespace {

// Both members point to string literals and are read as C strings, so a case cannot hold a NUL
// byte.
struct fragmentCase {
  const char* in;
  const char* want;
};

// Builds a new policy for each case, so no result can depend on an earlier fragment. A mismatch is
// reported with its input and the remaining cases still run.
void expectUGC(std::initializer_list<fragmentCase> cases) {
  for (const fragmentCase& c : cases) {
    EXPECT_EQ(UGCPolicy().SanitizeBytes(c.in), c.want) << "input: " << c.in;
  }
}

// Every element the policy allows that stands without attributes comes back as it went in.
TEST(UGCPolicy, KeepsTextStructureAndFormatting) {
  // Adjacent literals join into one fragment, and the commas separate the cases. "<br>" and
  // "<br/>" stand side by side because each has to keep the form it was written in.
  for (const char* html : {
           "<article><aside>a</aside><section><hgroup><h1>t</h1><h2>s</h2></hgroup></section>"
           "</article>",
           "<h3>a</h3><h4>b</h4><h5>c</h5><h6>d</h6>",
           "<div><p>a<br>b<br/>c</p><hr><span>s</span><wbr></div>",
           "<figure><figcaption>c</figcaption></figure><details><summary>s</summary>d</details>",
           "<abbr>a</abbr><acronym>b</acronym><cite>c</cite><code>d</code><dfn>e</dfn>"
           "<em>f</em><mark>g</mark><s>h</s><samp>i</samp><strong>j</strong><sub>k</sub>"
           "<sup>l</sup><var>m</var>",
           "<b>a</b><i>b</i><pre>c</pre><small>d</small><strike>e</strike><tt>f</tt><u>g</u>",
           "<ruby>r<rp>(</rp><rt>t</rt><rp>)</rp></ruby><bdi>x</bdi>",
           "<blockquote>q</blockquote><q>q</q><del>d</del><ins>i</ins><time>t</time>",
           "<ol><li>a</li></ol><ul><li>b</li></ul><dl><dt>t</dt><dd>d</dd></dl>",
           "<table><caption>c</caption><colgroup><col></colgroup><thead><tr><th>h</th></tr>"
           "</thead><tbody><tr><td>d</td></tr></tbody><tfoot><tr><td>f</td></tr></tfoot></table>",
       }) {
    EXPECT_EQ(UGCPolicy().SanitizeBytes(html), html);
  }
}

TEST(UGCPolicy, ElementsThatNeedAnAttributeLoseTheirTagsWithout) {
  // Start and end tags go together and the text between them stays: "a", "b", "m", "1" and "2" are
  // left, while area and img have no text to leave.
  expectUGC({
      {"<a>a</a><area><bdo>b</bdo><img><map>m</map><meter>1</meter><progress>2</progress>",
       "abm12"},
  });
}

TEST(UGCPolicy, DropsTheTagsOfWhatItDoesNotAllow) {
  // Losing a tag does not lose its text: "o" from the option and "go" from the button make "ogo".
  // The inside of a textarea is text and not markup, so its "<b>" comes out escaped instead of
  // being treated as an element.
  expectUGC({
      {"<kbd>a</kbd><center>b</center><marquee>c</marquee><nav>d</nav><header>e</header>"
       "<footer>f</footer><fieldset>g</fieldset><label>h</label>",
       "abcdefgh"},
      {"<html><head></head><body>x</body></html>", "x"},
      {"<form><input name=q><select><optgroup><option>o</option></optgroup></select>"
       "<datalist></datalist><button>go</button></form>",
       "ogo"},
      {"<audio>a</audio><video>v</video><canvas>c</canvas><svg>s</svg>", "avcs"},
      {"<textarea><b>x</b></textarea>", "&lt;b&gt;x&lt;/b&gt;"},
  });
}

TEST(UGCPolicy, DropsScriptsFramesAndPlugInsWithTheirContent) {
  // The "a" after each end tag shows that skipping stops there. In the object case the param has
  // no end tag of its own; a skip that counted it as open would swallow the "a" as well.
  expectUGC({
      {"<script>alert(1)</script>a", "a"},
      {"<style>b{}</style>a", "a"},
      {"<title>t</title>a", "a"},
      {"<iframe src=x>i</iframe>a", "a"},
      {"<frame>f</frame>a", "a"},
      {"<frameset>f</frameset>a", "a"},
      {"<noembed>n</noembed>a", "a"},
      {"<noframes>n</noframes>a", "a"},
      {"<noscript>n</noscript>a", "a"},
      {"<nostyle>n</nostyle>a", "a"},
      {"<object><param name=x>o</object>a", "a"},
  });
}

// The element attribute rules, each with a value it takes and one it drops.
TEST(UGCPolicy, AttributeRules) {
  // A refused value costs the attribute, and the tags go too where the element cannot stand bare:
  // "5." and "1,5" both fail, so meter leaves just "m", while q stays without its cite. On a link
  // rel is a special case: "tag" becomes "tag nofollow", and a refused "a,b" still ends as
  // "nofollow". Nesting is not repaired, so a thead inside a tfoot comes back where it was.
  expectUGC({
      {R"(<area href="/m" alt="A" coords="1,2" shape="Circle" rel="tag">)",
       R"(<area href="/m" alt="A" coords="1,2" shape="Circle" rel="tag nofollow">)"},
      {R"(<area href="/m" alt="a:b" coords="1" shape="star" rel="a,b">)",
       R"(<area href="/m" rel="nofollow">)"},
      {R"(<img src="/i" align="absmiddle" height="10" width="5%" usemap="#m">)",
       R"(<img src="/i" align="absmiddle" height="10" width="5%" usemap="#m">)"},
      {R"(<img src="/i" align="up" height="1px" width="wide" usemap="m">)", R"(<img src="/i">)"},
      {R"(<bdi dir="ltr">x</bdi><bdi dir="up">y</bdi>)", R"(<bdi dir="ltr">x</bdi><bdi>y</bdi>)"},
      {R"(<col span="2" align="char" valign="top" width="1" height="2">)",
       R"(<col span="2" align="char" valign="top" width="1" height="2">)"},
      {R"(<colgroup span="x" align="up" valign="up" width="a"></colgroup>)",
       "<colgroup></colgroup>"},
      {R"(<tr align="left" valign="middle"><th abbr="H" scope="rowgroup">h</th></tr>)",
       R"(<tr align="left" valign="middle"><th abbr="H" scope="rowgroup">h</th></tr>)"},
      {R"(<tbody align="up"><tfoot valign="up"><thead align="x"></thead></tfoot></tbody>)",
       "<tbody><tfoot><thead></thead></tfoot></tbody>"},
      {R"(<td rowspan="3" headers="a b" height="1%" width="2">d</td>)",
       R"(<td rowspan="3" headers="a b" height="1%" width="2">d</td>)"},
      {R"(<td rowspan="a" headers="a;b" scope="cell" abbr="a:b">d</td>)", "<td>d</td>"},
      {R"(<table height="1" width="100%" summary="S"></table>)",
       R"(<table height="1" width="100%" summary="S"></table>)"},
      {R"(<meter value="1" min="-2" max="+3" low=".5" high="1e2" optimum="2">m</meter>)",
       R"(<meter value="1" min="-2" max="+3" low=".5" high="1e2" optimum="2">m</meter>)"},
      {R"(<meter value="5." min="1,5">m</meter><progress max="x">p</progress>)", "mp"},
      {R"(<progress value="1" max="2">p</progress>)",
       R"(<progress value="1" max="2">p</progress>)"},
      {R"(<q cite="/src">q</q><q cite="ftp://h">r</q>)", R"(<q cite="/src">q</q><q>r</q>)"},
  });
}

TEST(UGCPolicy, GlobalAttributesOnEveryAllowedElement) {
  // The "~" delimiters are needed because the title holds a parenthesis followed by a quote, which
  // would end a plain raw string. A global attribute also counts as the one that lets an element
  // stand: the a with an id keeps its tags, and gets no rel because it has no href.
  expectUGC({
      {R"~(<h2 dir="rtl" lang="de" id="sec-1" title="Part (one)">h</h2>)~",
       R"~(<h2 dir="rtl" lang="de" id="sec-1" title="Part (one)">h</h2>)~"},
      {R"(<td dir="up" lang="1" id="$" title="a&lt;b">c</td>)", "<td>c</td>"},
      {R"(<a id="x">l</a>)", R"(<a id="x">l</a>)"},
      {R"(<kbd id="x">k</kbd>)", "k"},  // never on an element that is not allowed
  });
}

TEST(UGCPolicy, EachCallIsFresh) {
  // A policy is changed in place by its builder calls, so this guards against UGCPolicy() handing
  // out state that its callers share.
  Policy a = UGCPolicy();
  a.AllowElements("kbd");
  a.AllowAttrs("class").Globally();
  // Shows first that the additions took effect; otherwise the next check would pass even if the
  // builder calls did nothing.
  EXPECT_EQ(a.SanitizeBytes(R"(<kbd class="c">k</kbd>)"), R"(<kbd class="c">k</kbd>)");
  // With kbd unknown again, its tags go together with the class, and the text stays.
  EXPECT_EQ(UGCPolicy().SanitizeBytes(R"(<kbd class="c">k</kbd>)"), "k");
}

TEST(UGCPolicy, Fragments) {
  const fragmentCase cases[] = {
      {R"(<p class="x">t</p>)", "<p>t</p>"},
      {"<a>t</a>", "t"},
      {R"(<a title="Hello">t</a>)", R"(<a title="Hello">t</a>)"},
      {R"(<a href="/docs">d</a>)", R"(<a href="/docs" rel="nofollow">d</a>)"},
      {R"~(<a href="javascript:alert(1)">x</a>)~", "x"},
      {R"(<a href="ftp://h/f" title="x: y">x</a>)", "x"},
      {"<kbd>k</kbd><center>c</center>", "kc"},
      {"<bdo>x</bdo>", "x"},
      {R"(<bdo dir="RTL">x</bdo>)", R"(<bdo dir="RTL">x</bdo>)"},
      {R"(<ol type="x"><li>a</li></ol>)", "<ol><li>a</li></ol>"},
      {R"(<ol type="I"><li type="a" value="3">a</li></ol>)",
       R"(<ol type="I"><li type="a" value="3">a</li></ol>)"},
      {R"(<img src="a.png" alt="x: y">)", R"(<img src="a.png">)"},
      {R"(<img src="/i.png" alt="alt" />)", R"(<img src="/i.png" alt="alt"/>)"},
      {R"(<img alt="no source">)", R"(<img alt="no source">)"},
      {R"(<img src="a b" alt="x: y">)", ""},
      {R"(<details open>s</details>)", R"(<details open="">s</details>)"},
      {R"(<details open="closed">s</details>)", "<details>s</details>"},
      {R"(<table><tr><td nowrap="whatever" colspan="2" scope="Rows">c</td></tr></table>)",
       R"(<table><tr><td nowrap="whatever" colspan="2" scope="Rows">c</td></tr></table>)"},
      {R"(<td colspan="2x" align="middle">c</td>)", "<td>c</td>"},
      {R"(<span lang="en" id="$">x</span>)", R"(<span lang="en">x</span>)"},
      {"<script>alert(1)</script><style>b{}</style><iframe src=x>i</iframe>d", "d"},
      {"<progress>p</progress>", "p"},
      {R"(<progress value="0.5">p</progress>)", R"(<progress value="0.5">p</progress>)"},
      {R"(<meter value="1e3" min="x">m</meter>)", R"(<meter value="1e3">m</meter>)"},
      {R"(<time datetime="2024-01-02T10:20:30Z">t</time>)",
       R"(<time datetime="2024-01-02T10:20:30Z">t</time>)"},
      {R"(<time datetime="yesterday">t</time>)", "<time>t</time>"},
      {R"(<map name="m"><area href="/m" shape="RECT" coords="1,2,3,4" alt="A"></map>)",
       R"(<map name="m"><area href="/m" shape="RECT" coords="1,2,3,4" alt="A" rel="nofollow"></map>)"},
      {R"(<map name="a b">x</map>)", "x"},
      {R"(<img src="/i" usemap="#m">)", R"(<img src="/i" usemap="#m">)"},
      {R"(<blockquote cite="http://h/q">q</blockquote>)",
       R"(<blockquote cite="http://h/q">q</blockquote>)"},
      {R"(<blockquote cite="javascript:x">q</blockquote>)", "<blockquote>q</blockquote>"},
      {R"(<del cite="/why" datetime="2024">d</del><ins cite="http://x">i</ins>)",
       R"(<del cite="/why" datetime="2024">d</del><ins>i</ins>)"},
      {"<form><input name=q><button>go</button></form>", "go"},
      {R"~(<div style="color:red" onclick="x()">d</div>)~", "<div>d</div>"},
  };
  for (const fragmentCase& c : cases) {
    // The policy is built anew for each fragment here as well, so the cases can be reordered or
    // removed freely.
    EXPECT_EQ(UGCPolicy().SanitizeBytes(c.in), c.want) << "input: " << c.in;
  }
}

}  // namespace
}  // namespace scourwell
