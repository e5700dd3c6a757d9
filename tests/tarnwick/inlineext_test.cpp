// The optional inline features, each with its bit alone and with its neighbours on: a table of
// documents and the HTML the engine writes for them.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bytewise/ascii.h"
#include "tarnwick/html.h"
#include "tarnwick/inlineext.h"
#include "tarnwick/markdown.h"
#include "tarnwick/parser.h"
#include "tools/tree_dump.h"

namespace tarnwick {
namespace {

// Checks the engine's optional inline features by their exact output. For most features a table of
// Markdown and expected HTML goes through expectAll, which renders each row with the given bits
// and again with none, so a handler that acts while its bit is clear also shows up. Bare links get
// a second kind of check: treeOf parses one input with the normal handler table or with a simpler
// hand-built one, and expectSameAsPlain requires equal trees. That comparison needs no expected
// output, so it can also run over thousands of random documents.
struct Case {
  std::string_view markdown;
  std::string_view html;
};

// The options apply in order: the first clears the extension set and the second sets it to e, so
// no default extension leaks into a case. Passing 0 gives the core syntax.
std::string render(std::string_view markdown, Extensions e) {
  return Run(markdown, {WithNoExtensions(), WithExtensions(e)});
}

// Both checks are EXPECT, not ASSERT, so one failing row does not hide the rows after it. The HTML
// is compared whole, including the line feed after the last block.
void expectAll(Extensions e, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(render(c.markdown, e), c.html) << "input: " << c.markdown;
    // With the bit clear, the same input renders as the core syntax does.
    EXPECT_EQ(render(c.markdown, 0), Run(c.markdown, {WithNoExtensions()}));
  }
}

// The opening and closing runs must have equal length, one or two: "~mismatch~~" stays text, as do
// runs of three or five. A run beside a space on its inner side does not open or close, a blank
// line ends the search because it ends the paragraph, and tildes inside a code span do not close
// an outer pair.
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

// The same "a~~b~~c" that becomes a deletion with strikethrough alone is plain text here, because
// word bytes touch the outer sides of the runs. A comma after the closer is not a word byte, so
// "~~b~~," still works.
TEST(Strikethrough, KeepsOutOfWordsWithNoIntraWordEmphasis) {
  expectAll(ExtStrikethrough | ExtNoIntraWordEmphasis,
            {
                {"a~~b~~c", "<p>a~~b~~c</p>\n"},
                {"a ~~b~~, c", "<p>a <del>b</del>, c</p>\n"},
            });
}

// Either end can spoil a pair: in "foo**bar**" the opener follows a word byte, and in "*foo*bar"
// the closer is followed by one. Underscores within a word that touch neither condition's
// exception, as in "snake_case_name", stay as written.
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

// Spaces before the line feed are dropped and do not add a second break: "a  \nb", already a hard
// break in the core syntax, still gives one. Code spans keep their line feeds, and the line feed
// that ends the paragraph gives no break.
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

// An escaped backslash does not count: of two backslashes before a line feed, the first escapes
// the second, so one is printed and the line feed stays soft. Code spans keep both bytes.
TEST(HardBreaks, AtABackslashBeforeALineFeed) {
  expectAll(ExtBackslashBreaks, {
                                    {"a\\\nb", "<p>a<br>\nb</p>\n"},
                                    {"a\\\\\nb", "<p>a\\\nb</p>\n"},
                                    {"a\\", "<p>a</p>\n"},
                                    {"`a\\\nb`", "<p><code>a\\\nb</code></p>\n"},
                                });
  // With both break features on, the backslash and its line feed must be taken together. Handling
  // them separately could write two breaks or leave the backslash in the text.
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

// The table asks the bare-link handlers only at the letters a web address starts with and at
// "@"; the plain reading asks maybeAutoLink at every letter and digit. The two must build the
// same tree, whatever constructs stand in, before or around the address.
std::string treeOf(std::string_view md, Extensions e, bool plain) {
  // In both modes the parser keeps the full extension set e; only the handler table differs, so
  // any difference in the trees comes from where the handlers are asked.
  std::unique_ptr<Markdown> p = New({WithNoExtensions(), WithExtensions(e)});
  std::array<inlineParser, 256> table{};
  if (plain) {
    // Built only for its table: with ExtBareLinks removed, no bare-link handler is in it, while
    // the handlers of the other features in e remain. The entries are copied so that they can be
    // changed locally.
    const std::unique_ptr<Markdown> without =
        New({WithNoExtensions(), WithExtensions(e & ~ExtBareLinks)});
    std::copy_n(without->inlineCallback, table.size(), table.begin());
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. The "@" entry is left as copied, so here an address can be found only from its letters
    // and digits.
    for (int c = 0; c < 256; ++c) {
      if (bytewise::IsAlnum(static_cast<char>(c))) table[c] = maybeAutoLink;
    }
    // The parser receives a pointer into the local array, not a copy, so the table has to stay
    // alive until Parse below has returned.
    p->inlineCallback = table.data();
  }
  return dump::Tree(p->Parse(md));
}

// The message prints the input and the extension bits, which is what is needed to repeat a failure
// from the random rounds.
void expectSameAsPlain(std::string_view md, Extensions e) {
  EXPECT_EQ(treeOf(md, e, false), treeOf(md, e, true)) << "input: " << md << " extensions " << e;
}

TEST(BareLinks, FoundAtFewerBytesAsAtEveryLetter) {
  const std::vector<std::string_view> shapes = {
      // An address whose run holds "_" or a letter a web address starts with: neither emphasis
      // nor a web address may start inside it.
      "x_y@c.de z_",
      "a_b@c.de x_y z_",
      "a_b_c@d.ef",
      "x.www.foo.com@bar.com",
      "w_h_f@x.yz _a_",
      "_a b_c@d.ef",
      "*x _y_*z@a.bc",
      "\\_b@c.d",
      "\\.a_b@c.de",
      "a@b@c.d",
      "`a`b@c.de",
      "&amp;b@c.de",
      "[a](/u)b@c.de",
      "[a b@c.de](/u)",
      "![b@c.de](/i)",
      "**a@b.cd**",
      "_a@b.cd_",
      "~a@b.cd~",
      "www.a.com@b.cd",
      "x www.a.com/@b.cd",
      "http://a.b/c@d.ef",
      "é@a.bc",
      "1@2.34",
      "@a.bc",
      "a_@b.c_",
      "+a@b.cd",
      "-a@b.cd",
      ".a@b.cd",
      "a.@b.cd",
      "h@a.b ha@a.b hwww.a.b",
  };
  // ExtBareLinks is in each set, since without it the normal reading would find no addresses while
  // the plain one still would. The other bits change which bytes have handlers and when "_" may
  // open emphasis.
  const std::vector<Extensions> sets = {ExtBareLinks, ExtBareLinks | ExtNoIntraWordEmphasis,
                                        ExtBareLinks | ExtStrikethrough | ExtFootnotes};
  for (Extensions e : sets) {
    for (std::string_view md : shapes)
      expectSameAsPlain(md, e);
  }
  // Random documents of the bytes that matter.
  const std::vector<std::string_view> pieces = {
      "a", "b",     "w", "www.", "h",        "http://", "F",  "ftp://", "x.org", "@",     "@",
      "_", "*",     "-", ".",    "+",        " ",       "\\", "`",      "[",     "](/u)", "<",
      ">", "&amp;", "~", "\n",   "\xc3\xa9", ":",       "(",  ")",      "1",     "^[",    "]"};
  // The seed is fixed and the standard defines this engine's sequence, so every run tests the same
  // documents. Taking remainders, rather than using a library distribution, keeps the choices the
  // same across standard libraries.
  std::mt19937 rng(5);
  for (int round = 0; round < 4000; ++round) {
    std::string md;
    // Gives 1 to 24 pieces, so no document is empty.
    const int n = 1 + static_cast<int>(rng() % 24);
    // "@" stands twice among the pieces, which makes addresses and double "@" cases more frequent.
    for (int k = 0; k < n; ++k)
      md += pieces[rng() % pieces.size()];
    expectSameAsPlain(md, sets[rng() % sets.size()]);
  }
}

}  // namespace
}  // namespace tarnwick
