// The inline scanner and its simple handlers: the Text runs between constructs, code spans,
// line breaks, backslash escapes, entities, backslash removal and the nesting limit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "inline_fixture.h"
#include "tarnwick/inline.h"
#include "tarnwick/parser.h"

namespace tarnwick {
namespace {

using testing::inlines;
using testing::runCases;

// A construct first ends the text run before it, even when that run is empty, which is why so many
// expected trees here start with T''. After the last construct no run is added if the text is used
// up. Runs are not joined again, so an escape splits its text into three nodes.
TEST(Scanner, TextRunsAroundConstructs) {
  runCases({
      {"plain text is one run", "abc", "T'abc'"},
      {"an empty run before a construct at the start", "`a`", "T'' C'a'"},
      {"an empty run between adjacent constructs", "`a``b`", "T'' C'a' T'' C'b'"},
      {"no run after a construct that ends the text", "x `a`", "T'x ' C'a'"},
      {"adjacent runs are never merged", "a\\*b", "T'a' T'*' T'b'"},
      {"trigger bytes without a construct stay text", "a ! ^ ~~b~~ & <", "T'a ! ^ ~~b~~ & <'"},
  });
}

TEST(Scanner, FindsConstructsAtEveryPlaceInARoundOfBytes) {
  // The scanner looks at several bytes per round: a construct, a line break and a space that
  // breaks nothing must be read the same at each place in the round and in the bytes after it.
  for (std::size_t before = 0; before < 9; ++before) {
    for (std::size_t after = 0; after < 5; ++after) {
      const std::string x(before, 'x'), y(after, 'y');
      const std::string tail = after == 0 ? "" : " T'" + y + "'";
      EXPECT_EQ(testing::scan(x + "`c`" + y), "T'" + x + "' C'c'" + tail) << before << after;
      EXPECT_EQ(testing::scan(x + "  \n" + y), "T'" + x + "' BR" + tail) << before << after;
      // A final line feed is dropped from the last run.
      const std::string rest = after == 0 ? "''" : "'\\n" + y + "'";
      EXPECT_EQ(testing::scan(x + " \n" + y), "T'" + x + "' T" + rest) << before << after;
      EXPECT_EQ(testing::scan(x + " " + y), "T'" + x + " " + y + "'") << before << after;
    }
  }
}

TEST(Scanner, DropsOneFinalLineFeed) {
  // The scan helper calls parseInline directly, without the block phase, so both line feeds arrive
  // and exactly one is removed.
  EXPECT_EQ(testing::scan("a\n\n"), "T'a\\n'");
  // The code span is followed by a run holding just the line feed. Dropping it leaves the node in
  // place with empty text.
  EXPECT_EQ(testing::scan("`a`\n"), "T'' C'a' T''");  // the run can be left empty
  EXPECT_EQ(testing::scan("`a`   "), "T'' C'a' T'   '");
  EXPECT_EQ(testing::scan(""), "");
}

TEST(Scanner, ParagraphLineFeedsStayInText) {
  // The block phase drops the last line feed of a paragraph; inner ones reach the scanner.
  EXPECT_EQ(inlines("a\nb\n"), "T'a\\nb'");
  EXPECT_EQ(inlines("# T\n"), "T'T'");
}

TEST(CodeSpan, Forms) {
  // A closer need not match the opener's length, it may be longer. In "``a```b" the opener has two
  // backticks, the run of three gives up two to close, and the third is left as text. When no run
  // is long enough, as in "``a`", the first backtick becomes text and the scan tries again from
  // the second.
  runCases({
      {"single backticks", "`a`", "T'' C'a'"},
      {"outer spaces are trimmed, inner kept", "` a  b `", "T'' C'a  b'"},
      {"only spaces are trimmed", "`\ta\n`", "T'' C'\\ta\\n'"},
      {"a longer opener holds shorter runs", "``a`b``", "T'' C'a`b'"},
      {"the closer is the first run of at least nb", "``a```b", "T'' C'a' T'`b'"},
      {"extra backticks of the closing run open the next scan", "`a``", "T'' C'a' T'`'"},
      {"an all-space span vanishes", "x` `y", "T'x' T'y'"},
      {"an empty span vanishes", "x````y", "T'x````y'"},
      {"a lone backtick stays text", "a`b", "T'a`b'"},
      {"an unclosed longer opener fails and a shorter one opens", "``a`", "T'`' C'a'"},
      {"backslashes do not escape inside", "`a\\`b", "T'' C'a\\\\' T'b'"},
  });
}

TEST(CodeSpan, EmptyRunOfBackticksIsText) {
  // Four backticks: no later run of four, three, two; the last one is alone at the end.
  EXPECT_EQ(inlines("````"), "T'````'");
  // The content between the two pairs is one space, which trimming reduces to nothing. The bytes
  // are used up without a Code node, but the text around them is still split in two.
  EXPECT_EQ(inlines("x `` `` y"), "T'x ' T' y'");
}

TEST(LineBreaks, Spaces) {
  // Two or more spaces before a line feed become a break and the line feed goes with them. A
  // single space is dropped, while its line feed stays and opens the next run. A tab between the
  // space and the line feed prevents both.
  runCases({
      {"two spaces before a line feed", "foo  \nbar", "T'foo' BR T'bar'"},
      {"many spaces", "foo     \nbar", "T'foo' BR T'bar'"},
      {"one space is dropped, the line feed starts the next run", "foo \nbar", "T'foo' T'\\nbar'"},
      {"spaces not before a line feed stay", "a   b", "T'a   b'"},
      {"a tab breaks the run", "a \t\nb", "T'a \\t\\nb'"},
  });
}

TEST(LineBreaks, HtmlBreak) {
  // The line feed after the tag comes from the renderer, since the break node took the one in the
  // source.
  EXPECT_EQ(testing::render("foo  \nbar"), "<p>foo<br>\nbar</p>\n");
}

TEST(Escape, Forms) {
  // Backslashes are doubled twice over: once by C++ in both columns, and once more by the dump in
  // the expected one. So four in the expected column stand for one in the tree.
  runCases({
      {"an escaped star is one byte of text", "\\*a*", "T'' T'*' T'a*'"},
      {"every escapable byte", "\\\\\\`\\_\\{\\}\\[\\]\\(\\)\\#\\+\\-\\.\\!\\:\\|\\&\\<\\>\\~",
       "T'' T'\\\\' T'' T'`' T'' T'_' T'' T'{' T'' T'}' T'' T'[' T'' T']' T'' T'(' T'' T')' "
       "T'' T'#' T'' T'+' T'' T'-' T'' T'.' T'' T'!' T'' T':' T'' T'|' T'' T'&' T'' T'<' T'' "
       "T'>' T'' T'~'"},
      {"a backslash before a letter stays", "\\a", "T'\\\\a'"},
      {"a backslash before a line feed stays", "a\\\nb", "T'a\\\\\\nb'"},
      {"a final backslash is dropped", "a\\", "T'a'"},
      {"an escaped backslash does not escape what follows", "\\\\*a*", "T'' T'\\\\' T'' Em[T'a']"},
  });
}

TEST(Escape, EscapeCharsIsTheDocumentedSet) {
  EXPECT_EQ(escapeChars, "\\`*_{}[]()#+-.!:|&<>~");
  EXPECT_EQ(escapeChars.size(), 21u);
}

TEST(Entity, Forms) {
  runCases({
      {"named, decimal and hexadecimal references give their character", "&copy;&#169;&#xA9;&#XA9;",
       "T'' T'\xC2\xA9' T'' T'\xC2\xA9' T'' T'\xC2\xA9' T'' T'\xC2\xA9'"},
      {"names are case-sensitive, as the table is", "&AMP;&Amp;", "T'' T'&' T'' T'&Amp;'"},
      {"a name may stand for two code points", "&nGt;", "T'' T'\xE2\x89\xAB\xE2\x83\x92'"},
      {"unknown names and empty forms stay as written", "&foo;&;&#;&#x;",
       "T'' T'&foo;' T'' T'&;' T'' T'&#;' T'' T'&#x;'"},
      {"only a reference that reaches the semicolon counts", "&copyx;&#12a;&#x4G;",
       "T'' T'&copyx;' T'' T'&#12a;' T'' T'&#x4G;'"},
      {"a bare ampersand is text", "AT&T", "T'AT&T'"},
      {"no semicolon, no reference, even for a legacy name", "&copy x", "T'&copy x'"},
      {"only ASCII letters and digits", "&co-py;", "T'&co-py;'"},
  });
}

// How references in text, titles and alt text render; code stays literal, and destinations
// and text right under a link were decoded before and still are.
TEST(Entity, Rendered) {
  struct Case {
    const char* name;
    std::string_view md, html;
  } cases[] = {
      {"the character is escaped as any text", "&lt;x&gt; &quot;&amp;&#38; &copy;",
       "<p>&lt;x&gt; &quot;&amp;&amp; \xC2\xA9</p>\n"},
      {"an unknown name keeps its bytes, its ampersand escaped", "&foo; &copyx;",
       "<p>&amp;foo; &amp;copyx;</p>\n"},
      {"0x80 to 0x9F read as Windows-1252", "&#x80;&#150;&#x81;",
       "<p>\xE2\x82\xAC\xE2\x80\x93\xC2\x81</p>\n"},
      {"NUL, surrogates and values past Unicode give U+FFFD",
       "&#0;&#xD800;&#x110000;&#99999999999999999999;",
       "<p>\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD</p>\n"},
      {"code spans and code blocks stay literal", "`&copy;`\n\n    &lt;\n",
       "<p><code>&amp;copy;</code></p>\n\n<pre><code>&amp;lt;\n</code></pre>\n"},
      {"text under a link, also inside emphasis", "[&copy; *&lt;*](/u)",
       "<p><a href=\"/u\">\xC2\xA9 <em>&lt;</em></a></p>\n"},
      {"a destination is decoded as before", "[a](/u?a=1&amp;b=2&copy=3)",
       "<p><a href=\"/u?a=1&amp;b=2\xC2\xA9=3\">a</a></p>\n"},
      {"a title", "[a](/u \"&copy; &quot;q&quot; t&t &foo;\")",
       "<p><a href=\"/u\" title=\"\xC2\xA9 &quot;q&quot; t&amp;t &amp;foo;\">a</a></p>\n"},
      {"a title of a reference definition", "[a]\n\n[a]: /u '&lt;&gt;'\n",
       "<p><a href=\"/u\" title=\"&lt;&gt;\">a</a></p>\n"},
      {"alt text, otherwise kept as written", "![&copy; \\*&foo;](/i.png)",
       "<p><img src=\"/i.png\" alt=\"\xC2\xA9 \\*&amp;foo;\" /></p>\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::render(c.md), c.html) << c.name;
  }
}

// The tree holds the characters: title and alt text in the node, the character in Text.
TEST(Entity, TreeHoldsTheCharacters) {
  EXPECT_EQ(inlines("![a&lt;&#x1F600;](/i \"&amp;\")"), "T'' Img(/i|'&')[T'a<\xF0\x9F\x98\x80']");
  EXPECT_EQ(inlines("[a](/i \"t&t\")"), "T'' Link(/i|'t&t')[T'a']");
}

TEST(UnescapeText, RemovesBackslashes) {
  // The byte after a backslash is kept whatever it is, not just those in escapeChars, so a line
  // feed or a letter loses its backslash too. With three backslashes the first keeps the second,
  // and the third has nothing after it and goes.
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"", ""},         {"abc", "abc"}, {"a\\)b", "a)b"}, {"\\\\", "\\"},     {"\\a\\b", "ab"},
      {"end\\", "end"}, {"\\", ""},     {"\\\\\\", "\\"}, {"a\\\nb", "a\nb"},
  };
  for (const Case& c : cases) {
    // The prefix must survive, which shows that the function appends.
    std::string out = "keep:";
    unescapeText(out, c.in);
    EXPECT_EQ(out, "keep:" + std::string(c.want)) << c.in;
  }
}

std::string nestedLinks(int depth, std::string_view text);

TEST(Nesting, SixteenNestedLinksDropTheInnermostText) {
  std::string md = nestedLinks(16, "a");
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  Node* para = testing::firstTextBlock(p->Parse(md));
  // Each level holds an empty text run followed by the next link, so following LastChild goes down
  // one link at a time.
  Node* n = para->LastChild;
  int links = 0;
  while (n != nullptr && n->Type == NodeType::Link) {
    ++links;
    EXPECT_EQ(n->Destination(), "/u");
    n = n->LastChild;
  }
  EXPECT_EQ(links, 16);
  EXPECT_EQ(n, nullptr);  // the sixteenth link has no children
  // The depth counter must be back at zero, even though the limit was reached on the way;
  // otherwise later text would start out too deep.
  EXPECT_EQ(p->nesting, 0);
}

// For depth 2 and "a" this gives "[[a](/u)](/u)".
std::string nestedLinks(int depth, std::string_view text) {
  std::string md;
  for (int i = 0; i < depth; ++i)
    md += "[";
  md += text;
  for (int i = 0; i < depth; ++i)
    md += "](/u)";
  return md;
}

TEST(Nesting, EmphasisAndLinksShareTheLimit) {
  // Fifteen links: the innermost text is parsed at level 16 and kept; emphasis in it would be
  // parsed at level 17, so the Emph stays without children.
  std::string got = inlines(nestedLinks(15, "a"));
  EXPECT_NE(got.find("Link(/u)[T'a']"), std::string::npos) << got;
  got = inlines(nestedLinks(15, "*a*"));
  EXPECT_NE(got.find("Link(/u)[T'' Em[]]"), std::string::npos) << got;
  // With one link fewer the emphasis is parsed at level 16, the last one allowed, and keeps its
  // text.
  got = inlines(nestedLinks(14, "*a*"));
  EXPECT_NE(got.find("Link(/u)[T'' Em[T'a']]"), std::string::npos) << got;
}

TEST(Scanner, AnyBytesParse) {
  std::string bytes;
  // A std::string carries its length, so the zero byte made first does not end the input.
  for (int i = 0; i < 256; ++i)
    bytes += static_cast<char>(i);
  std::string all = bytes + bytes + "\xff\xfe[\x80](\x00)" + std::string(1, '\0');
  EXPECT_FALSE(testing::render(all).empty());
}

}  // namespace
}  // namespace tarnwick
