// The user-generated-content policy: its complete tables, and what it does to fragments.
#include <gtest/gtest.h>

#include <string>

#include "scourwell/policies.h"
#include "scourwell/sanitize.h"
#include "tests/scourwell/policy_view.h"

namespace scourwell {
namespace {

using testing::kAny;
using testing::kCellRules;
using testing::kColumnRules;
using testing::kRowRules;
using testing::policyView;
using testing::rules;
using testing::view;

policyView expectedUGC() {
  policyView v;
  v.flags = {"initialized", "requireParseableURLs", "allowRelativeURLs", "requireNoFollow"};
  v.schemes = {"mailto", "http", "https"};
  v.globals = {{"dir", "Direction"},
               {"lang", "[a-zA-Z]{2,20}"},
               {"id", R"([a-zA-Z0-9\:\-_\.]+)"},
               {"title", "Paragraph"}};
  for (const char* el :
       {"abbr",    "acronym", "article", "aside", "b",    "br",     "caption", "cite",
        "code",    "dd",      "dfn",     "div",   "dl",   "dt",     "em",      "figcaption",
        "figure",  "h1",      "h2",      "h3",    "h4",   "h5",     "h6",      "hgroup",
        "hr",      "i",       "mark",    "p",     "pre",  "rp",     "rt",      "ruby",
        "s",       "samp",    "section", "small", "span", "strike", "strong",  "sub",
        "summary", "sup",     "tt",      "u",     "var",  "wbr"}) {
    v.elements[el] = {};
  }
  EXPECT_EQ(v.elements.size(), 46u);

  const rules editRules = {{"cite", "Paragraph"}, {"datetime", "ISO8601"}};
  v.elements["a"] = {{"href", kAny}};
  v.elements["area"] = {{"alt", "Paragraph"},
                        {"coords", "^([0-9]+,)+[0-9]+$"},
                        {"href", kAny},
                        {"rel", "SpaceSeparatedTokens"},
                        {"shape", "(?i)^(default|circle|rect|poly)$"}};
  v.elements["bdi"] = {{"dir", "Direction"}};
  v.elements["bdo"] = {{"dir", "Direction"}};
  v.elements["blockquote"] = {{"cite", kAny}};
  v.elements["col"] = kColumnRules;
  v.elements["colgroup"] = kColumnRules;
  v.elements["del"] = editRules;
  v.elements["ins"] = editRules;
  v.elements["details"] = {{"open", "(?i)^(|open)$"}};
  v.elements["img"] = {
      {"usemap", R"((?i)^#[\p{L}\p{N}_-]+$)"}, {"align", "ImageAlign"},      {"alt", "Paragraph"},
      {"height", "NumberOrPercent"},           {"width", "NumberOrPercent"}, {"src", kAny}};
  v.elements["li"] = {{"type", "ListType"}, {"value", "Integer"}};
  v.elements["map"] = {{"name", R"(^([\p{L}\p{N}_-]+)$)"}};
  v.elements["meter"] = {{"value", "Number"}, {"min", "Number"},  {"max", "Number"},
                         {"low", "Number"},   {"high", "Number"}, {"optimum", "Number"}};
  v.elements["ol"] = {{"type", "ListType"}};
  v.elements["ul"] = {{"type", "ListType"}};
  v.elements["progress"] = {{"value", "Number"}, {"max", "Number"}};
  v.elements["q"] = {{"cite", kAny}};
  v.elements["table"] = {
      {"height", "NumberOrPercent"}, {"width", "NumberOrPercent"}, {"summary", "Paragraph"}};
  for (const char* el : {"tbody", "tfoot", "thead", "tr"})
    v.elements[el] = kRowRules;
  v.elements["td"] = kCellRules;
  v.elements["th"] = kCellRules;
  v.elements["time"] = {{"datetime", "ISO8601"}};
  EXPECT_EQ(v.elements.size(), 72u);

  const policyView defaults = view(NewPolicy());
  v.withoutAttrs = defaults.withoutAttrs;
  v.skipContent = defaults.skipContent;
  return v;
}

TEST(UGCPolicy, Tables) {
  EXPECT_EQ(view(UGCPolicy()), expectedUGC());
}

TEST(UGCPolicy, EachCallIsFresh) {
  Policy a = UGCPolicy();
  a.AllowElements("kbd");
  a.AllowAttrs("class").Globally();
  EXPECT_EQ(view(UGCPolicy()), expectedUGC());
}

struct fragmentCase {
  const char* in;
  const char* want;
};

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
    EXPECT_EQ(UGCPolicy().SanitizeBytes(c.in), c.want) << "input: " << c.in;
  }
}

}  // namespace
}  // namespace scourwell
