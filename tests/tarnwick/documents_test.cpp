// Whole documents through the engine: the inline constructs as they meet in real text,
// together with the block constructs around them.
#include <gtest/gtest.h>

#include <string_view>

#include "inline_fixture.h"

namespace tarnwick {
namespace {

// Compares the HTML of two complete Markdown texts, a README and a page of meeting notes, with
// output written out by hand. Each table row pairs a source with its expected page, and the single
// test sends the source through the fixture's render and compares the whole string, so a stray
// newline between two blocks fails as surely as a wrong tag. The rows share no state, and their
// order does not matter.
struct Document {
  const char* name;
  // Both views point at string literals, which live as long as the program. A row built from a
  // temporary std::string would leave them dangling.
  std::string_view md, html;
};

// Some results depend on distant or easily missed input. [guide][docs] takes its address and title
// from the definition on the last line, two spaces before a line end become <br>, and
// Snake_case_names gets <em> around "case". &nbsp; comes out as the bytes C2 A0. A hex escape
// swallows following hex digits, so "\xA0" may stand directly before "MB" but not before a letter
// from A to F.
const Document kDocuments[] = {
    {"readme",
     "# Project *Tarn*\n"
     "\n"
     "A small tool for turning **Markdown** into HTML.  \n"
     "See the [guide][docs] or <https://example.org/tarn>.\n"
     "\n"
     "## Install\n"
     "\n"
     "Run `make install` as root; the binary lands in `/usr/local/bin`.\n"
     "Questions go to <help@example.org>.\n"
     "\n"
     "* Fast: one pass, no `regex`\n"
     "* Safe: output is [sanitised](/security \"Security notes\")\n"
     "* Tiny: ![logo](/img/logo.png \"Logo\") under 1&nbsp;MB\n"
     "\n"
     "> **Note:** escapes like \\*this\\* and \\[brackets\\] stay literal.\n"
     "\n"
     "[docs]: https://example.org/docs 'The guide'\n",
     "<h1>Project <em>Tarn</em></h1>\n"
     "\n"
     "<p>A small tool for turning <strong>Markdown</strong> into HTML.<br>\n"
     "See the <a href=\"https://example.org/docs\" title=\"The guide\">guide</a> or <a "
     "href=\"https://example.org/tarn\">https://example.org/tarn</a>.</p>\n"
     "\n"
     "<h2>Install</h2>\n"
     "\n"
     "<p>Run <code>make install</code> as root; the binary lands in <code>/usr/local/bin</code>.\n"
     "Questions go to <a href=\"mailto:help@example.org\">help@example.org</a>.</p>\n"
     "\n"
     "<ul>\n"
     "<li>Fast: one pass, no <code>regex</code></li>\n"
     "<li>Safe: output is <a href=\"/security\" title=\"Security notes\">sanitised</a></li>\n"
     "<li>Tiny: <img src=\"/img/logo.png\" alt=\"logo\" title=\"Logo\" /> under "
     "1\xC2\xA0MB</li>\n"
     "</ul>\n"
     "\n"
     "<blockquote>\n"
     "<p><strong>Note:</strong> escapes like *this* and [brackets] stay literal.</p>\n"
     "</blockquote>\n"},
    {"notes",
     "Meeting notes\n"
     "=============\n"
     "\n"
     "Attendees: _Ana_, __Bo__ and ***Cy***.\n"
     "\n"
     "1. Budget &amp; plan: see [the sheet](<https://example.org/a b.ods>).\n"
     "2. Snake_case_names stay *mostly* intact.\n"
     "\n"
     "Code sample:\n"
     "\n"
     "    if (a < b) { return *p; }\n"
     "\n"
     "Footnote-ish ^[not a footnote] and a caret^[x](/u) link.\n"
     "Ends with <span class=\"x\">inline HTML</span> and <!-- a comment -->.\n",
     "<h1>Meeting notes</h1>\n"
     "\n"
     "<p>Attendees: <em>Ana</em>, <strong>Bo</strong> and <strong><em>Cy</em></strong>.</p>\n"
     "\n"
     "<ol>\n"
     "<li>Budget &amp; plan: see <a href=\"https://example.org/a b.ods\">the sheet</a>.</li>\n"
     "<li>Snake<em>case</em>names stay <em>mostly</em> intact.</li>\n"
     "</ol>\n"
     "\n"
     "<p>Code sample:</p>\n"
     "\n"
     "<pre><code>if (a &lt; b) { return *p; }\n"
     "</code></pre>\n"
     "\n"
     "<p>Footnote-ish ^[not a footnote] and a caret^<a href=\"/u\">x</a> link.\n"
     "Ends with <span class=\"x\">inline HTML</span> and <!-- a comment -->.</p>\n"},
};

TEST(Documents, RenderEndToEnd) {
  for (const Document& d : kDocuments) {
    // EXPECT rather than ASSERT, so a mismatch in the first document does not hide the result of
    // the second.
    EXPECT_EQ(testing::render(d.md), d.html) << d.name;
  }
}

}  // namespace
}  // namespace tarnwick
