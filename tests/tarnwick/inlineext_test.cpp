// The optional inline features, each with its bit alone and with its neighbours on: a table of
// documents and the HTML the engine writes for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnwick/html.h"
#include "tarnwick/markdown.h"

namespace tarnwick {
namespace {

struct Case {
  std::string_view markdown;
  std::string_view html;
};

std::string render(std::string_view markdown, Extensions e) {
  return Run(markdown, {WithNoExtensions(), WithExtensions(e)});
}

void expectAll(Extensions e, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(render(c.markdown, e), c.html) << "input: " << c.markdown;
    // With the bit clear, the same input renders as the core syntax does.
    EXPECT_EQ(render(c.markdown, 0), Run(c.markdown, {WithNoExtensions()}));
  }
}

TEST(Strikethrough, OneOrTwoTildesAroundText) {
  expectAll(
      ExtStrikethrough,
      {
          {"A proper ~strikethrough~.", "<p>A proper <del>strikethrough</del>.</p>\n"},
          {"~~Hi~~ Hello, world!", "<p><del>Hi</del> Hello, world!</p>\n"},
          {"~one~ ~~two~~ ~~~three~~~", "<p><del>one</del> <del>two</del> ~~~three~~~</p>\n"},
          {"This is not ~~~~~one~~~~~ huge strikethrough.",
           "<p>This is not ~~~~~one~~~~~ huge strikethrough.</p>\n"},
          {"No ~mismatch~~", "<p>No ~mismatch~~</p>\n"},
          {"These are ~not strikethroughs.", "<p>These are ~not strikethroughs.</p>\n"},
          {"~ a~ and ~a ~", "<p>~ a~ and ~a ~</p>\n"},
          // The first candidate closer decides, as for "*": here it follows a space.
          {"This ~is ~ legit~ isn't.", "<p>This ~is ~ legit~ isn't.</p>\n"},
          {"This ~~has a\n\nnew paragraph~~.", "<p>This ~~has a</p>\n\n<p>new paragraph~~.</p>\n"},
          {"~~a *b* `~~` c~~", "<p><del>a <em>b</em> <code>~~</code> c</del></p>\n"},
          {"*~~a~~*", "<p><em><del>a</del></em></p>\n"},
          {"a~~b~~c", "<p>a<del>b</del>c</p>\n"},
          {"\\~~a~~", "<p>~~a~~</p>\n"},
      });
}

TEST(Strikethrough, KeepsOutOfWordsWithNoIntraWordEmphasis) {
  expectAll(ExtStrikethrough | ExtNoIntraWordEmphasis,
            {
                {"a~~b~~c", "<p>a~~b~~c</p>\n"},
                {"a ~~b~~, c", "<p>a <del>b</del>, c</p>\n"},
            });
}

TEST(NoIntraWordEmphasis, DelimitersInsideWordsAreText) {
  expectAll(ExtNoIntraWordEmphasis,
            {
                {"snake_case_name", "<p>snake_case_name</p>\n"},
                {"foo*bar*baz", "<p>foo*bar*baz</p>\n"},
                {"foo**bar**", "<p>foo**bar**</p>\n"},
                {"*foo*bar", "<p>*foo*bar</p>\n"},
                {"__init__ and _a_.", "<p><strong>init</strong> and <em>a</em>.</p>\n"},
                {"(*a*) **b**! ***c***",
                 "<p>(<em>a</em>) <strong>b</strong>! <strong><em>c</em></strong></p>\n"},
                // Bytes of other scripts are word bytes too.
                {"\xc3\xa9*a*", "<p>\xc3\xa9*a*</p>\n"},
            });
}

TEST(HardBreaks, AtEveryLineFeed) {
  expectAll(ExtNewlineBreaks, {
                                  {"a\nb\nc\n", "<p>a<br>\nb<br>\nc</p>\n"},
                                  {"a  \nb", "<p>a<br>\nb</p>\n"},
                                  {"a \nb", "<p>a<br>\nb</p>\n"},
                                  {"*a\nb*", "<p><em>a<br>\nb</em></p>\n"},
                                  {"`a\nb`", "<p><code>a\nb</code></p>\n"},
                                  {"# a\nb", "<h1>a</h1>\n\n<p>b</p>\n"},
                              });
}

TEST(HardBreaks, AtABackslashBeforeALineFeed) {
  expectAll(ExtBackslashBreaks, {
                                    {"a\\\nb", "<p>a<br>\nb</p>\n"},
                                    {"a\\\\\nb", "<p>a\\\nb</p>\n"},
                                    {"a\\", "<p>a</p>\n"},
                                    {"`a\\\nb`", "<p><code>a\\\nb</code></p>\n"},
                                });
  EXPECT_EQ(render("a\\\nb", ExtBackslashBreaks | ExtNewlineBreaks), "<p>a<br>\nb</p>\n");
}

TEST(BareLinks, WebAddresses) {
  expectAll(
      ExtBareLinks,
      {
          {"www.commonmark.org",
           "<p><a href=\"http://www.commonmark.org\">www.commonmark.org</a></p>\n"},
          {"Visit www.commonmark.org/help for more.",
           "<p>Visit <a href=\"http://www.commonmark.org/help\">www.commonmark.org/help</a> for "
           "more.</p>\n"},
          {"Visit www.commonmark.org.",
           "<p>Visit <a href=\"http://www.commonmark.org\">www.commonmark.org</a>.</p>\n"},
          {"www.commonmark.org/a.b.",
           "<p><a href=\"http://www.commonmark.org/a.b\">www.commonmark.org/a.b</a>.</p>\n"},
          {"www.google.com/search?q=Markup+(business)))",
           "<p><a "
           "href=\"http://www.google.com/search?q=Markup+(business)\">www.google.com/"
           "search?q=Markup+(business)</a>))</p>\n"},
          {"(www.google.com/search?q=Markup+(business))",
           "<p>(<a "
           "href=\"http://www.google.com/search?q=Markup+(business)\">www.google.com/"
           "search?q=Markup+(business)</a>)</p>\n"},
          {"www.google.com/search?q=(business))+ok",
           "<p><a "
           "href=\"http://www.google.com/search?q=(business))+ok\">www.google.com/"
           "search?q=(business))+ok</a></p>\n"},
          {"www.google.com/search?q=commonmark&hl;",
           "<p><a "
           "href=\"http://www.google.com/search?q=commonmark\">www.google.com/search?q=commonmark</"
           "a>&amp;hl;</p>\n"},
          {"www.commonmark.org/he<lp",
           "<p><a href=\"http://www.commonmark.org/he\">www.commonmark.org/he</a>&lt;lp</p>\n"},
          {"http://commonmark.org",
           "<p><a href=\"http://commonmark.org\">http://commonmark.org</a></p>\n"},
          {"at ftp://foo.bar.baz.",
           "<p>at <a href=\"ftp://foo.bar.baz\">ftp://foo.bar.baz</a>.</p>\n"},
          {"HTTPS://x.org", "<p><a href=\"HTTPS://x.org\">HTTPS://x.org</a></p>\n"},
          {"\"http://google.com\"",
           "<p>&quot;<a href=\"http://google.com\">http://google.com</a>&quot;</p>\n"},
          {"**Autolink and http://inlines**",
           "<p><strong>Autolink and <a href=\"http://inlines\">http://inlines</a></strong></p>\n"},
          {"www.a_b.c", "<p>www.a_b.c</p>\n"},
          {"www.x.y_z", "<p>www.x.y_z</p>\n"},
          {"http://a_b", "<p>http://a_b</p>\n"},
          {"www.x http:// www. www",
           "<p><a href=\"http://www.x\">www.x</a> http:// www. www</p>\n"},
          {"\xc3\xa9www.x.org 1http://x.org", "<p>\xc3\xa9www.x.org 1http://x.org</p>\n"},
          {"awww.x.org xhttp://x.org", "<p>awww.x.org xhttp://x.org</p>\n"},
          // Constructs that start earlier keep their bytes.
          {"<http://a.org> [www.a.org](/u) `www.a.org` ![http://a.org](/i)",
           "<p><a href=\"http://a.org\">http://a.org</a> <a href=\"/u\">www.a.org</a> "
           "<code>www.a.org</code> <img src=\"/i\" alt=\"http://a.org\" /></p>\n"},
      });
}

TEST(BareLinks, EmailAddresses) {
  expectAll(ExtBareLinks,
            {
                {"foo@bar.baz", "<p><a href=\"mailto:foo@bar.baz\">foo@bar.baz</a></p>\n"},
                {"hello@mail+xyz.example isn't, hello+xyz@mail.example is.",
                 "<p>hello@mail+xyz.example isn't, <a href=\"mailto:hello+xyz@mail.example\">"
                 "hello+xyz@mail.example</a> is.</p>\n"},
                {"a.b-c_d@a.b.", "<p><a href=\"mailto:a.b-c_d@a.b\">a.b-c_d@a.b</a>.</p>\n"},
                {"a.b-c_d@a.b-", "<p>a.b-c_d@a.b-</p>\n"},
                // Emphasis, tried at "_" before the address after it, takes the underscores.
                {"a.b-c_d@a.b_", "<p>a.b-c<em><a href=\"mailto:d@a.b\">d@a.b</a></em></p>\n"},
                {"x:me@x.org", "<p>x:<a href=\"mailto:me@x.org\">me@x.org</a></p>\n"},
                {"@a.b.c@. x n@.  b", "<p>@a.b.c@. x n@.  b</p>\n"},
                // A second "@" ends the first address's chance; the part after it may be one.
                {"a@b@c.d", "<p>a@<a href=\"mailto:b@c.d\">b@c.d</a></p>\n"},
                {"(_A_@_.A", "<p>(<em>A</em>@_.A</p>\n"},
            });
}

}  // namespace
}  // namespace tarnwick
