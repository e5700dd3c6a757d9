// The sanitising pass: the token loop and its skip state, attribute filtering, nofollow, the
// fixed serialisation, and policies other than the UGC one where the pass's rules show.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bytewise/ascii.h"
#include "htmltok/rawtext.h"
#include "scourwell/access.h"
#include "scourwell/policies.h"
#include "scourwell/sanitize.h"

namespace scourwell {
namespace {

struct passCase {
  std::string in;
  std::string want;
};

void expectUGC(const std::vector<passCase>& cases) {
  for (const passCase& c : cases) {
    EXPECT_EQ(UGCPolicy().SanitizeBytes(c.in), c.want) << "input: " << c.in;
  }
}

TEST(SanitizeBytes, WhiteSpaceOnlyComesBackUnchanged) {
  expectUGC({
      {"", ""},
      {"  \n\n \t", "  \n\n \t"},
      {"\r\n", "\r\n"},  // not tokenised, so the carriage return is not escaped
      {"\xC2\xA0\xE2\x80\x83", "\xC2\xA0\xE2\x80\x83"},  // no-break space, em space
      {" \r\nx", " \nx"},
  });
}

TEST(Serialisation, Escapes) {
  expectUGC({
      {"Tom & Jerry's", "Tom &amp; Jerry&#39;s"},
      {R"(say "hi")", "say &#34;hi&#34;"},
      {"a < b", "a &lt; b"},
      {"a > b", "a &gt; b"},
      {"&copy; &nbsp; &amp;lt; &#60; &#x3e;", "\xC2\xA9 \xC2\xA0 &amp;lt; &lt; &gt;"},
      {"a&#13;b", "a&#13;b"},
      {"caf\xC3\xA9 \xE2\x9C\x93", "caf\xC3\xA9 \xE2\x9C\x93"},
      {R"(<a href="/?a=1&amp;b='x'&quot;&lt;&gt;">t</a>)",
       R"(<a href="/?a=1&amp;b=&#39;x&#39;&#34;&lt;&gt;" rel="nofollow">t</a>)"},
      {"<abbr title='a&#13;b'>a</abbr>", R"(<abbr title="a&#13;b">a</abbr>)"},
      {"<abbr title=unquoted>a</abbr>", R"(<abbr title="unquoted">a</abbr>)"},
      {"<abbr title=\"a\r\nb\">a</abbr>", "<abbr title=\"a\nb\">a</abbr>"},
  });
}

// Escaping can make the output several times the input, past the room made for it up front;
// the escapes here fall on every offset of the blocks the escaper reads.
TEST(Serialisation, OutputLongerThanTheInput) {
  // Runs of 0 to 39 plain bytes, each followed by `c`.
  const auto runs = [](std::string_view c) {
    std::string s;
    for (int i = 0; i < 30000; ++i)
      s.append(std::string(i % 40, 'x')).append(c);
    return s;
  };
  expectUGC({
      {runs("''"), runs("&#39;&#39;")},
      {"<abbr title=\"" + runs("''") + "\">a</abbr>",
       "<abbr title=\"" + runs("&#39;&#39;") + "\">a</abbr>"},
  });
}

TEST(Serialisation, TagsInOneForm) {
  expectUGC({
      {"<b>x</b>", "<b>x</b>"},
      {"<B>x</B>", "<b>x</b>"},
      {"<br/>", "<br/>"},
      {"<br />", "<br/>"},
      {"<hr>", "<hr>"},
      {"<P  TITLE = 'T' >x</P >", R"(<p title="T">x</p>)"},
      {R"(<abbr title="a" title="b">x</abbr>)", R"(<abbr title="a" title="b">x</abbr>)"},
      {R"(<abbr title="">x</abbr>)", R"(<abbr title="">x</abbr>)"},
  });
}

TEST(Pass, CommentsDoctypesAndBogusConstructsAreDropped) {
  expectUGC({
      {"<p>a<!-- c -->b</p>", "<p>ab</p>"},
      {"<!DOCTYPE html><p>x</p>", "<p>x</p>"},
      {"<?xml version='1.0'?>y", "y"},
      {"<![CDATA[<b>]]>y", "]]&gt;y"},
      {"a<!-- never closed <b>x</b>", "a"},
      {"</>x</ b>", "x"},
  });
}

TEST(Pass, SkipContentElements) {
  expectUGC({
      {"<script>alert(1)</script>after", "after"},
      {"a<script>alert(1)", "a"},
      {"<object><script>x</script>y</object>z", "z"},
      {"<object><object>a</object>b</object>c", "c"},
      {"<object><b>a</b><a href=/x>l</a></object>z", "z"},
      {"</script><style>s</style>t", "t"},
      {"</object>a<object>b</object>c", "ac"},
      {"<noscript><img src=x onerror=alert(1)></noscript>y", "y"},
      {"<title>t</title>x", "x"},
      {"<svg><style><img src=x onerror=alert(1)></style></svg>y", "y"},
      // Self-closing: no region starts, and what the tokenizer reads as raw text is escaped.
      {"<script/><b>x</b></script>y", "&lt;b&gt;x&lt;/b&gt;y"},
  });
}

TEST(Pass, RawTextOfDisallowedElementsIsEscaped) {
  expectUGC({
      {"<textarea><b>x</b></textarea>", "&lt;b&gt;x&lt;/b&gt;"},
      {"<textarea>&lt;b&gt;</textarea>", "&lt;b&gt;"},
      {"<xmp>&amp;</xmp>", "&amp;amp;"},
      {"<plaintext><b>x</b>", "&lt;b&gt;x&lt;/b&gt;"},
  });
}

TEST(Pass, ElementsThatNeedAnAttribute) {
  expectUGC({
      {"<a><a>x</a></a>", "x"},
      {"<a>x<b>y</b></a>z", "x<b>y</b>z"},
      {"<a href=/x>1</a><a>2</a>", R"(<a href="/x" rel="nofollow">1</a>2)"},
      // Only the top of the stack is compared: the unmatched </b> is written as usual.
      {"<a>x</b></a>", "x</b>"},
      // Runs of one element and runs of several: each end tag takes one start tag back.
      {"<a><a>x</a>y</a>z</a>", "xyz</a>"},
      {"<a><area><a>x</a></area></a>w", "xw"},
      {"<a><a><area></a></area></a></a>v", "</a>v"},
      {"<a><a href=/u>x</a></a>", R"(<a href="/u" rel="nofollow">x</a>)"},
      {"<img>", ""},
      {"<img src='a b'>", ""},
  });
}

TEST(Pass, UnbalancedAndTruncatedMarkup) {
  expectUGC({
      {"</b>x", "</b>x"},
      {"<b>x", "<b>x"},
      {"hello <b", "hello "},
      {"hello <b title='x", "hello "},
      {"<p>a</p", "<p>a"},
  });
}

TEST(Pass, LinksGetNofollow) {
  expectUGC({
      {R"(<a href="/x">t</a>)", R"(<a href="/x" rel="nofollow">t</a>)"},
      {R"(<a href="HTTP://h/p">t</a>)", R"(<a href="http://h/p" rel="nofollow">t</a>)"},
      {R"(<a href="mailto:x">t</a>)", R"(<a href="mailto:x" rel="nofollow">t</a>)"},
      {R"(<a href="/x" rel="noopener">t</a>)", R"(<a href="/x" rel="nofollow">t</a>)"},
      {R"(<a href="ftp://h/x">t</a>)", "t"},
      {R"(<a href="/my page">t</a>)", "t"},
      {R"(<area href="/m" rel="tag">)", R"(<area href="/m" rel="tag nofollow">)"},
      {R"(<area href="/m" rel="nofollow noopener">)",
       R"(<area href="/m" rel="nofollow noopener">)"},
      {R"(<area rel="a" href="/m" rel="b">)",
       R"(<area rel="a nofollow" href="/m" rel="b nofollow">)"},
      {R"(<area rel="tag" alt="x">)", R"(<area rel="tag" alt="x">)"},
      {R"(<area href="javascript:x" alt="x">)", R"(<area alt="x">)"},
      {R"(<a href="/a" href="javascript:x" href="/b">t</a>)",
       R"(<a href="/a" href="/b" rel="nofollow">t</a>)"},
  });
}

TEST(Pass, URLAttributesAreChecked) {
  expectUGC({
      {R"(<q cite="ftp://x">q</q>)", "<q>q</q>"},
      {R"(<q cite="/src">q</q>)", R"(<q cite="/src">q</q>)"},
      {R"(<img src="HTTPS://h/i.png" alt="i">)", R"(<img src="https://h/i.png" alt="i">)"},
      {R"(<img src="data:image/png;base64,AAAA" alt="i">)", R"(<img alt="i">)"},
      {R"(<img src="/caf&eacute;.png">)", R"(<img src="/caf%C3%A9.png">)"},
      {R"~(<a href="&#106;avascript:alert(1)">x</a>)~", "x"},
      {R"~(<a href="java&#x09;script:alert(1)">x</a>)~", "x"},
      {R"~(<a href="javascript&colon;alert(1)">x</a>)~", "x"},
      {R"~(<a href=" javascript:alert(1)">x</a>)~", "x"},
      // Re-encoding turns %3A into a colon, so the reference gets a dot segment in front.
      {R"(<a href="javascript%3Aalert(1)//&eacute;">x</a>)",
       R"(<a href="./javascript:alert%281%29//%C3%A9" rel="nofollow">x</a>)"},
  });
}

// Policies other than the UGC one, where rules of the pass show that it does not exercise.
TEST(Pass, ElementRuleThenGlobalRule) {
  Policy p = NewPolicy();
  p.AllowAttrs("title").Matching(Integer).OnElements("x");
  p.AllowAttrs("title").Matching(Paragraph).Globally();
  p.AllowAttrs("title").OnElements("y");
  EXPECT_EQ(p.SanitizeBytes("<x title=1>a</x>"), R"(<x title="1">a</x>)");
  EXPECT_EQ(p.SanitizeBytes("<x title=ab>a</x>"), R"(<x title="ab">a</x>)");
  EXPECT_EQ(p.SanitizeBytes("<x title=a:b>a</x>"), "a");
  EXPECT_EQ(p.SanitizeBytes("<y title=a:b>a</y>"), R"(<y title="a:b">a</y>)");
}

TEST(Pass, ZeroPolicyDropsEveryTagAndEscapesAllText) {
  const Policy zero;
  EXPECT_EQ(zero.SanitizeBytes("<p>a &amp; b</p><!-- c -->"), "a &amp; b");
  // Nothing is skipped either, and script text is markup once its tags are gone.
  EXPECT_EQ(Policy{}.SanitizeBytes("<script><img src=x onerror=alert(1)></script>"),
            "&lt;img src=x onerror=alert(1)&gt;");
}

TEST(Pass, ScriptAndStyleTextIsRawOnlyInsideAWrittenTag) {
  Policy style = NewPolicy();
  style.AllowElements("style");
  EXPECT_EQ(style.SanitizeBytes("<style>a>b{}</style>c>d"), "<style>a>b{}</style>c&gt;d");

  // script needs an attribute here; with its start tag dropped its text must be escaped.
  Policy script = NewPolicy();
  script.AllowAttrs("src").OnElements("script");
  EXPECT_EQ(script.SanitizeBytes("<script><img src=x onerror=alert(1)></script>"),
            "&lt;img src=x onerror=alert(1)&gt;");
  EXPECT_EQ(script.SanitizeBytes("<script src=/s.js>1<2</script>"),
            R"(<script src="/s.js">1<2</script>)");
}

std::string lowered(std::string s) {
  for (char& c : s)
    c = bytewise::ToLower(c);
  return s;
}

// A tag comes out the same wherever it stands: every name the policy knows, many it does not,
// and long ones, met many times in one document in different orders, each give what they give
// alone.
TEST(Pass, ElementNamesMetAgainGiveTheSameResult) {
  const Policy ugc = UGCPolicy();
  std::vector<std::string> names = {
      "x",      "bx",   "big", "bdx", "abbreviation-x", "abbreviation-xy", "a-custom-element-name",
      "SCRIPT", "Style"};
  for (const auto& [name, rule] : internal::policyAccess::view(ugc).elsAndAttrs)
    names.emplace_back(name);
  for (int i = 0; i < 300; ++i)
    names.push_back("c" + std::to_string(i));

  std::string document, expected;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& name : names) {
      // After a raw-text element's start tag, self-closing or not, the tokenizer reads text up
      // to its end tag, and plaintext runs to the end.
      const htmltok::detail::RawKind raw = htmltok::detail::FindRawElement(lowered(name)).kind;
      if (raw == htmltok::detail::RawKind::PlainText) continue;
      std::string one = "<" + name + ">t</" + name + "><" + name + " title=a>u</" + name + ">";
      if (raw == htmltok::detail::RawKind::None) one += "<" + name + "/>";
      document += one;
      expected += UGCPolicy().SanitizeBytes(one);
    }
    std::reverse(names.begin(), names.end());
    if (round == 1) std::rotate(names.begin(), names.begin() + names.size() / 3, names.end());
  }
  EXPECT_EQ(UGCPolicy().SanitizeBytes(document), expected);
}

TEST(Pass, URLCheckOnlyWhenAsked) {
  Policy p = NewPolicy();
  p.AllowAttrs("href").OnElements("a");
  EXPECT_EQ(p.SanitizeBytes(R"(<a href="javascript:x">t</a>)"), R"(<a href="javascript:x">t</a>)");
  p.AllowURLSchemes("https");
  EXPECT_EQ(p.SanitizeBytes(R"(<a href="javascript:x">t</a>)"), "t");
  EXPECT_EQ(p.SanitizeBytes(R"(<a href="/rel">t</a>)"), "t");
  EXPECT_EQ(p.SanitizeBytes(R"(<a href="HTTPS://h">t</a>)"), R"(<a href="https://h">t</a>)");
}

}  // namespace
}  // namespace scourwell
