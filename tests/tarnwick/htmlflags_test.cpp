// The HTML renderer's flags and parameters, each on its own and beside the others: a table of
// documents, the renderer they are written with, and the HTML.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnwick/html.h"
#include "tarnwick/linkcheck.h"
#include "tarnwick/markdown.h"

namespace tarnwick {
namespace {

// Renders short Markdown inputs with HTML renderers set up in different ways and compares the
// whole output string, so a changed blank line or attribute order fails as surely as a missing
// tag. Tables of input and expected HTML go through expectAll, which hands each row to render with
// one shared parameter set; tests of whole pages and contents lists call render directly. Where
// one parameter object serves several checks in a test, the later ones depend on the changes made
// before them. The last test renders nothing: it asks the link classification functions directly.
struct Case {
  std::string_view markdown;
  std::string_view html;
};

// Builds a new renderer for each call, so heading ids or quote state from one input cannot reach
// the next. The extensions are passed explicitly even when they are 0.
std::string render(std::string_view markdown, const HTMLRendererParameters& params,
                   Extensions e = 0) {
  return Run(markdown, {WithExtensions(e), WithRenderer(NewHTMLRenderer(params))});
}

// EXPECT_EQ rather than ASSERT_EQ lets the remaining rows run after a mismatch, and the printed
// input tells which row failed. Rows here always run with extensions 0.
void expectAll(const HTMLRendererParameters& params, const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(render(c.markdown, params), c.html) << "input: " << c.markdown;
}

HTMLRendererParameters flags(HTMLFlags f) {
  HTMLRendererParameters p;
  p.Flags = f;
  return p;
}

// Inline tags go but the text between them stays, while an HTML block disappears with its content.
// A dropped block leaves no extra blank lines behind, and a code span is escaped text, so the flag
// does not touch it.
TEST(HTMLFlags, OmitRawHTML) {
  expectAll(flags(HTMLOmitRawHTML), {
                                        {"a <b>x</b> c", "<p>a x c</p>\n"},
                                        {"<div>\n<script>x</script>\n</div>\n\np", "<p>p</p>\n"},
                                        {"p\n\n<div>x</div>\n\nq", "<p>p</p>\n\n<p>q</p>\n"},
                                        {"`<b>`", "<p><code>&lt;b&gt;</code></p>\n"},
                                    });
}

// The alt text goes with the image, and the spaces on both sides stay, hence two in a row. A link
// around a dropped image is still written, with nothing in it.
TEST(HTMLFlags, OmitImages) {
  expectAll(flags(HTMLOmitImages), {
                                       {"a ![alt](/i.png \"t\") b", "<p>a  b</p>\n"},
                                       {"[![alt](/i.png)](/u)", "<p><a href=\"/u\"></a></p>\n"},
                                   });
}

// The link's text keeps its inner markup inside tt, while destination and title are lost. Images
// are not links here and keep their src.
TEST(HTMLFlags, OmitLinks) {
  expectAll(flags(HTMLOmitLinks), {
                                      {"[a *b*](/u \"t\")", "<p><tt>a <em>b</em></tt></p>\n"},
                                      {"<http://x.org>", "<p><tt>http://x.org</tt></p>\n"},
                                      {"![i](/i.png)", "<p><img src=\"/i.png\" alt=\"i\" /></p>\n"},
                                  });
}

// The scheme is judged after character references are decoded and leading space is skipped, so
// &#58; counts as a colon. Percent escapes are not decoded: java%0Ascript:x has no scheme, because
// % cannot be part of one, and stays a link. A refused link becomes tt, but a refused image
// vanishes entirely, leaving just the space after it.
TEST(HTMLFlags, SafeLinksOnly) {
  expectAll(
      flags(HTMLSafeLinksOnly),
      {
          {"[a](javascript:alert%281%29)", "<p><tt>a</tt></p>\n"},
          {"[a](JavaScript&#58;x) [b](java%0Ascript:x)",
           "<p><tt>a</tt> <a href=\"java%0Ascript:x\">b</a></p>\n"},
          {"[a](&#x20;javascript:x) [b](vbscript:x) <data:text/html,x>",
           "<p><tt>a</tt> <tt>b</tt> <tt>data:text/html,x</tt></p>\n"},
          {"[a](http://x.org) [b](HTTPS://x.org) [c](ftp://x) [d](mailto:a@b.c) <mailto:a@b.c>",
           "<p><a href=\"http://x.org\">a</a> <a href=\"HTTPS://x.org\">b</a> <a "
           "href=\"ftp://x\">c</a> "
           "<a href=\"mailto:a@b.c\">d</a> <a href=\"mailto:a@b.c\">a@b.c</a></p>\n"},
          {"[a](/p) [b](p?x=1:2) [c](#f) [d](//x.org)",
           "<p><a href=\"/p\">a</a> <a href=\"p?x=1:2\">b</a> <a href=\"#f\">c</a> <a "
           "href=\"//x.org\">d</a></p>\n"},
          {"![i](javascript:x) ![j](/j.png)", "<p> <img src=\"/j.png\" alt=\"j\" /></p>\n"},
      });
}

TEST(HTMLFlags, RelAndTargetOnLinksToOtherSites) {
  // A destination starting with // names another host and gets the attribute although it has no
  // scheme; paths and fragments do not.
  expectAll(flags(HTMLRelNofollow),
            {
                {"[a](http://x.org) [b](/p) [c](//x.org) [d](#f)",
                 "<p><a href=\"http://x.org\" rel=\"nofollow\">a</a> <a href=\"/p\">b</a> "
                 "<a href=\"//x.org\" rel=\"nofollow\">c</a> <a href=\"#f\">d</a></p>\n"},
            });
  // Several rel flags share one attribute, in the order nofollow, noreferrer, noopener, placed
  // after title and before target.
  expectAll(flags(HTMLRelNofollow | HTMLRelNoreferrer | HTMLRelNoopener | HTMLTargetBlank),
            {
                {"[a](http://x.org \"t\")",
                 "<p><a href=\"http://x.org\" title=\"t\" rel=\"nofollow noreferrer noopener\" "
                 "target=\"_blank\">a</a></p>\n"},
                {"[b](p.html)", "<p><a href=\"p.html\">b</a></p>\n"},
            });
  expectAll(flags(HTMLRelNoreferrer), {{"<https://x.org>",
                                        "<p><a href=\"https://x.org\" rel=\"noreferrer\">"
                                        "https://x.org</a></p>\n"}});
  // A mailto destination has a scheme, so it is not relative and gets the target as well.
  expectAll(flags(HTMLTargetBlank),
            {{"[a](mailto:a@b.c)", "<p><a href=\"mailto:a@b.c\" target=\"_blank\">a</a></p>\n"}});
}

TEST(HTMLFlags, AbsolutePrefixForRelativeDestinations) {
  HTMLRendererParameters p;
  // Without a final slash here, joining page.html has to add one, while /top brings its own.
  // Fragments and // destinations are left alone. Prefixed links get no rel even though the result
  // is absolute, since the written destination decides.
  p.AbsolutePrefix = "https://x.org/docs";
  p.Flags = HTMLRelNofollow;
  expectAll(p, {
                   {"[a](page.html) [b](/top) [c](#f) [d](http://y.org) [e](//y.org)",
                    "<p><a href=\"https://x.org/docs/page.html\">a</a> <a "
                    "href=\"https://x.org/docs/top\">b</a> <a href=\"#f\">c</a> <a "
                    "href=\"http://y.org\" rel=\"nofollow\">d</a> <a href=\"//y.org\" "
                    "rel=\"nofollow\">e</a></p>\n"},
                   {"![i](i.png)", "<p><img src=\"https://x.org/docs/i.png\" alt=\"i\" /></p>\n"},
               });
  // Now both sides have a slash at the join and just one is written. The quote in the prefix must
  // be escaped, or it would end the href attribute early.
  p.AbsolutePrefix = "https://x.org/\"/";
  expectAll(p, {{"[a](/p)", "<p><a href=\"https://x.org/&quot;/p\">a</a></p>\n"}});
}

TEST(HTMLFlags, XHTMLStyle) {
  // Only br and hr show the difference here; img closes with a slash even without this flag, as
  // the image rows of other tests show.
  expectAll(flags(HTMLXHTMLStyle), {
                                       {"a  \nb\n\n***", "<p>a<br />\nb</p>\n\n<hr />\n"},
                                   });
}

TEST(HTMLFlags, WholePage) {
  HTMLRendererParameters p;
  p.Flags = HTMLWholePage;
  // Title and CSS hold characters special to HTML, to check escaping in element text and in an
  // attribute value.
  p.Title = "T <&>";
  p.CSS = "/s.css?a=1&b=\"2\"";
  p.Icon = "/i.ico";
  EXPECT_EQ(
      render("# H\n\np", p),
      "<!DOCTYPE html>\n<html>\n<head>\n  <title>T &lt;&amp;&gt;</title>\n"
      "  <meta charset=\"utf-8\">\n"
      "  <link rel=\"stylesheet\" type=\"text/css\" href=\"/s.css?a=1&amp;b=&quot;2&quot;\">\n"
      "  <link rel=\"icon\" type=\"image/x-icon\" href=\"/i.ico\">\n"
      "</head>\n<body>\n\n<h1>H</h1>\n\n<p>p</p>\n\n</body>\n</html>\n");
  // Adds to the flags, so the whole page option and the title stay in force. With CSS and Icon
  // empty their link elements are left out, and an empty document still yields a complete page.
  p.Flags |= HTMLXHTMLStyle;
  p.CSS.clear();
  p.Icon.clear();
  EXPECT_EQ(render("", p),
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n  <title>T &lt;&amp;&gt;"
            "</title>\n  <meta charset=\"utf-8\" />\n</head>\n<body>\n\n</body>\n</html>\n");
}

TEST(HTMLFlags, Typographic) {
  // The expected strings are split after some hex escapes because a following a, b or c would be
  // read as another hex digit. Link text gets curly quotes, but code and alt text keep straight
  // ones. Dashes and fractions stay as typed until their own options are set.
  expectAll(flags(HTMLTypographic),
            {
                {"\"a\" 'b' it's (\"c\") \"*d*\"",
                 "<p>\xE2\x80\x9C"
                 "a\xE2\x80\x9D \xE2\x80\x98"
                 "b\xE2\x80\x99 it\xE2\x80\x99s (\xE2\x80\x9C"
                 "c\xE2\x80\x9D) \xE2\x80\x9C<em>d</em>\xE2\x80\x9D</p>\n"},
                {"wait... . . . (c) (R) (tm) -- 1/2",
                 "<p>wait\xE2\x80\xA6 \xE2\x80\xA6 \xC2\xA9 \xC2\xAE \xE2\x84\xA2 -- 1/2</p>\n"},
                {"`\"a\"` [\"b\"](/u) ![\"c\"](/i)",
                 "<p><code>&quot;a&quot;</code> <a href=\"/u\">\xE2\x80\x9C"
                 "b\xE2\x80\x9D</a> "
                 "<img src=\"/i\" alt=\"&quot;c&quot;\" /></p>\n"},
                {"a\"\n\n\"b",
                 "<p>a\xE2\x80\x9D</p>\n\n<p>\xE2\x80\x9C"
                 "b</p>\n"},
            });
  // Here both two and three hyphens become an em dash and a spaced single hyphen an en dash; a run
  // of four and a hyphen inside a word stay.
  expectAll(flags(HTMLTypographic | HTMLTypoDashes),
            {{"a -- b --- c - d ---- e-f",
              "<p>a \xE2\x80\x94 b \xE2\x80\x94 c \xE2\x80\x93 d ---- e-f</p>\n"}});
  // The LaTeX option changes the mapping: two hyphens give an en dash, three an em dash, and a
  // single one is left alone.
  expectAll(flags(HTMLTypographic | HTMLTypoDashes | HTMLTypoLatexDashes),
            {{"a -- b --- c - d", "<p>a \xE2\x80\x93 b \xE2\x80\x94 c - d</p>\n"}});
  // A fraction must stand by itself: 11/2, 1/23 and x1/2 each contain a known one but have a digit
  // or letter against it.
  expectAll(flags(HTMLTypographic | HTMLTypoFractions),
            {{"1/2 1/4 3/4 11/2 1/23 x1/2", "<p>\xC2\xBD \xC2\xBC \xC2\xBE 11/2 1/23 x1/2</p>\n"}});
  expectAll(flags(HTMLTypographic | HTMLTypoAngledQuotes), {{"\"a\"",
                                                             "<p>\xC2\xAB"
                                                             "a\xC2\xBB</p>\n"}});
  // The spaced form puts a no-break space inside each quote mark, so a line cannot break between
  // the mark and the text.
  expectAll(flags(HTMLTypographic | HTMLTypoAngledQuotes | HTMLTypoSpacedQuotes),
            {{"\"a\"",
              "<p>\xC2\xAB\xC2\xA0"
              "a\xC2\xA0\xC2\xBB</p>\n"}});
  // The sub-options do nothing without the main flag.
  expectAll(flags(HTMLTypoDashes | HTMLTypoFractions),
            {{"\"a\" -- 1/2", "<p>&quot;a&quot; -- 1/2</p>\n"}});
}

TEST(HTMLFlags, ContentsList) {
  HTMLRendererParameters p = flags(HTMLContentsList);
  // Headings without an id are numbered from toc_0 in document order. Going from C at level 3 to D
  // at level 2 closes one nested list, and E at level 1 closes the next. Entries keep the
  // heading's text but not its markup.
  EXPECT_EQ(render("# A\n\n## B *b* `c`\n\n### C\n\n## D\n\n# E\n\ntext", p),
            "<nav>\n\n<ul>\n<li><a href=\"#toc_0\">A</a>\n<ul>\n<li><a href=\"#toc_1\">B b c</a>"
            "\n<ul>\n<li><a href=\"#toc_2\">C</a></li>\n</ul></li>\n<li><a href=\"#toc_3\">D</a>"
            "</li>\n</ul></li>\n<li><a href=\"#toc_4\">E</a></li>\n</ul>\n\n</nav>\n\n"
            "<h1 id=\"toc_0\">A</h1>\n\n<h2 id=\"toc_1\">B <em>b</em> <code>c</code></h2>\n\n"
            "<h3 id=\"toc_2\">C</h3>\n\n<h2 id=\"toc_3\">D</h2>\n\n<h1 id=\"toc_4\">E</h1>\n\n"
            "<p>text</p>\n");
  // The ids of the headings that have them, made unique and with the prefix and suffix, are
  // the ones the entries link to; a document without headings has no contents.
  p.HeadingIDPrefix = "p-";
  p.HeadingIDSuffix = "-s";
  // Uniqueness is settled before the affixes are added, so the second a becomes p-a-1-s. The third
  // heading gets toc_2, its position among all headings, not among those without an id. A level 1
  // heading after level 2 ones joins the same list.
  EXPECT_EQ(render("## x {#a}\n\n## y {#a}\n\n# <b>z</b> &amp;", p, ExtExplicitHeadingIDs),
            "<nav>\n\n<ul>\n<li><a href=\"#p-a-s\">x</a></li>\n<li><a href=\"#p-a-1-s\">y</a>"
            "</li>\n<li><a href=\"#p-toc_2-s\">z &amp;</a></li>\n</ul>\n\n</nav>\n\n"
            "<h2 id=\"p-a-s\">x</h2>\n\n<h2 id=\"p-a-1-s\">y</h2>\n\n"
            "<h1 id=\"p-toc_2-s\"><b>z</b> &amp;</h1>\n");
  EXPECT_EQ(render("text", p), "<p>text</p>\n");
}

TEST(LinkCheck, SchemesAsABrowserReadsThem) {
  // A missing scheme does not make a link relative: two leading slashes or backslashes name a
  // host. A scheme must start with a letter, so 1a:b has none, and a colon after /, ? or # does
  // not count. Schemes come back in lower case, with tabs inside them removed.
  struct {
    std::string_view destination;
    std::string_view scheme;
    bool relative;
  } cases[] = {
      {"http://x", "http", false},
      {"  JaVa\tScRiPt:x", "javascript", false},
      {"&#106;avascript:x", "javascript", false},
      {"/a:b", "", true},
      {"a?b:c", "", true},
      {"#x:y", "", true},
      {"//x.org", "", false},
      {"\\\\x.org", "", false},
      {"1a:b", "", true},
      {":x", "", true},
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(linkScheme(c.destination), c.scheme) << c.destination;
    EXPECT_EQ(isRelativeLink(c.destination), c.relative) << c.destination;
  }
}

}  // namespace
}  // namespace tarnwick
