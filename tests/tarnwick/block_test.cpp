// Block constructs: the dispatch and paragraphs, headings, HTML blocks, rules, quotes and code,
// looked at through the tree the block phase builds and through the rendered HTML; the
// nesting limit; and the scan memory of the HTML-block tests against the plain scans of
// plain_scans.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tarnwick/block.h"
#include "tarnwick/fence.h"
#include "tarnwick/table.h"
#include "tests/tarnwick/block_fixture.h"
#include "tests/tarnwick/plain_scans.h"

namespace tarnwick {
namespace {

using testing::blockTree;
using testing::count;
using testing::expectTrees;
using testing::html;
using testing::TreeCase;

// A row pairs a document with the HTML of a whole parse, so unlike a TreeCase it also goes through
// inline parsing and rendering.
struct HtmlCase {
  const char* name;
  std::string input;
  std::string html;
};

// Renders each document with all extensions off and compares the text byte for byte, blank lines
// between blocks included.
void expectHtml(const std::vector<HtmlCase>& cases) {
  for (const HtmlCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(html(c.input), c.html) << "input: " << c.input;
  }
}

// --- Small scanners ---

TEST(Scanners, SkipCharAndSkipUntilChar) {
  // Both scanners return a position in the text, not a count of bytes passed. When nothing stops
  // them they return the size, and a start beyond the end gives the size too: from 5 in "ab" the
  // answer is 2.
  EXPECT_EQ(skipChar("###a", 0, '#'), 3u);
  EXPECT_EQ(skipChar("###", 1, '#'), 3u);
  EXPECT_EQ(skipChar("ab", 5, 'a'), 2u);  // never past the end
  EXPECT_EQ(skipUntilChar("ab\ncd", 0, '\n'), 2u);
  EXPECT_EQ(skipUntilChar("ab\ncd", 3, '\n'), 5u);
  EXPECT_EQ(skipUntilChar("ab", 7, '\n'), 2u);
}

TEST(Scanners, IsBackslashEscaped) {
  // The answer depends on how many backslashes stand right before the position: an odd number
  // escapes, an even one is made of escaped pairs. One or three before "#" escape it, two do not.
  // A position beyond the end is read as the end, so 9 in the two bytes of the last row finds the
  // one backslash.
  struct {
    std::string_view data;
    std::size_t i;
    bool escaped;
  } cases[] = {
      {"a#", 1, false},     {"\\#", 1, true}, {"\\\\#", 2, false},
      {"\\\\\\#", 3, true}, {"#", 0, false},  {"x\\", 9, true},  // position past the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isBackslashEscaped(c.data, c.i), c.escaped) << c.data << " at " << c.i;
  }
}

TEST(Scanners, IsEmpty) {
  // The result is the length of a blank first line with its line feed, or 0 if the line is not
  // blank: " \t \nx" gives 4. Empty data also gives 0, which is why readers that demand a blank
  // rest refuse a construct that ends the input with no line feed. Only spaces and tabs are blank;
  // a carriage return or a vertical tab is not.
  struct {
    std::string_view data;
    std::size_t n;
  } cases[] = {
      {"", 0}, {"\n", 1}, {" \t \nx", 4}, {"   ", 3}, {"\r\n", 0}, {" x\n", 0}, {"\v\n", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isEmpty(c.data), c.n) << testing::dumpEscaped(c.data);
}

TEST(Scanners, IsHRule) {
  // A rule needs at least three of one mark, after at most three spaces and with spaces between or
  // behind them. Tabs and carriage returns make it fail. Only the first line is read, so "***\nx"
  // passes.
  struct {
    std::string_view data;
    bool rule;
  } cases[] = {
      {"***", true},      {"* * *", true},     {"- - -", true},  {"___", true},
      {"   ---", true},   {"_ _ _ _\n", true}, {"***\nx", true}, {"---  ", true},
      {"    ---", false}, {"**", false},       {"*-*", false},   {"--- x", false},
      {"*\t*\t*", false}, {"---\r", false},    {"", false},      {"   ", false},
      {"===", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isHRule(c.data), c.rule) << testing::dumpEscaped(c.data);
}

TEST(Scanners, QuotePrefix) {
  // The length covers up to three spaces, the marker and one space after it: "   > a" gives 3 + 1
  // + 1 = 5. A second space or a tab after the marker is left to the content, where it can still
  // count as indentation.
  struct {
    std::string_view data;
    std::size_t n;
  } cases[] = {
      {"> a", 2},  {">a", 1},   {">", 1},     {"   > a", 5}, {"    > a", 0},
      {">\ta", 1}, {">  a", 2}, {"a > b", 0}, {"", 0},       {">\n", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quotePrefix(c.data), c.n) << testing::dumpEscaped(c.data);
}

TEST(Scanners, TerminateBlockquote) {
  // A non-blank line continues the quote lazily; a blank one ends it at the end of the data
  // or when the next line neither continues the quote nor is blank.
  std::string_view data = "x\n\n> a\n\n\nb\n  ";
  // The two positions are the start of a line and the start of the next one. In these 13 bytes "x"
  // and its line feed fill 0 to 2, and the last line, of two spaces, fills 11 to 13.
  EXPECT_FALSE(terminateBlockquote(data, 0, 2));   // "x": lazy line
  EXPECT_FALSE(terminateBlockquote(data, 2, 3));   // blank, then a quoted line
  EXPECT_FALSE(terminateBlockquote(data, 7, 8));   // blank, then a blank line
  EXPECT_TRUE(terminateBlockquote(data, 8, 9));    // blank, then "b"
  EXPECT_TRUE(terminateBlockquote(data, 11, 13));  // blank at the end of the data
}

TEST(Scanners, IsUnderlinedHeading) {
  // The level is 1 for equals signs, 2 for dashes and 0 for no underline. The marks must start the
  // line, be all the same and be followed by nothing but spaces. The line feed is required, so
  // "===" alone gives 0.
  struct {
    std::string_view data;
    int level;
  } cases[] = {
      {"=\n", 1},    {"=====\n", 1}, {"---  \n", 2}, {"-\n", 2},    {"===", 0},
      {" ===\n", 0}, {"= =\n", 0},   {"=-\n", 0},    {"==\t\n", 0}, {"===\r\n", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isUnderlinedHeading(c.data), c.level) << testing::dumpEscaped(c.data);
}

TEST(Scanners, InlineHTMLComment) {
  // The closing "-->" may share one dash with the opening "<!--", but not both: "<!--->" is a
  // comment of 6 bytes while "<!-->" is none. Line feeds may stand inside a comment, and text
  // after it is not counted.
  struct {
    std::string_view data;
    std::size_t n;
  } cases[] = {
      {"<!-- a -->", 10}, {"<!---->", 7},       {"<!--->", 6},           {"<!-->", 0},
      {"<!--", 0},        {"<!-- a", 0},        {"<!-- a\nb --> c", 12}, {"<!- a -->", 0},
      {"x<!-- -->", 0},   {"<!-- -- >-->", 12},
  };
  for (const auto& c : cases)
    EXPECT_EQ(inlineHTMLComment(c.data), c.n) << testing::dumpEscaped(c.data);
}

// The dispatch and the paragraph take a line that starts with a plain byte as text without
// asking the readers: each of them must refuse every such line, under every optional feature,
// whatever follows its first byte. The tails hold the rest of every construct.
TEST(Scanners, PlainLinesStartNoConstruct) {
  // ExtHeadingSpace is left out because it narrows what the heading test takes; without it the
  // test has to refuse more for itself.
  const Extensions every = ExtTables | ExtFencedCode | ExtLooseHTMLBlocks | ExtFootnotes |
                           ExtBlocksInterruptParagraphs | ExtDefinitionLists | ExtWideTabs;
  std::unique_ptr<Markdown> p = New({WithNoExtensions(), WithExtensions(every)});
  const std::string_view tails[] = {
      "",   "\n",        " ",           "  \n",        "= =\n", "--\n",   "** *\n",
      "a",  "[a]: /b\n", "a]: /b\n",    "^a]: note\n", "|-|\n", "-|-\n",  ":-|\n",
      "``", "~~ x\n",    "> a\n",       " 1. a\n",     ". a\n", "\ta\n",  "div>\n</div>\n\n",
      "#",  "# a\n",     "!-- x -->\n", "hr>\n",       "1",     "0. a\n",
  };
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // The check runs one way: a byte counted as plain must start no construct. A byte that is not
    // plain may still turn out to begin ordinary text, which costs only the slower route.
    if (!startsPlainLine(c)) continue;
    // Rules and fences need three equal marks, so the byte is also repeated three times, with and
    // without a line feed.
    std::vector<std::string> lines = {std::string(3, c), std::string(3, c) + "\n"};
    for (std::string_view tail : tails)
      lines.push_back(std::string(1, c) + std::string(tail));
    for (const std::string& line : lines) {
      // A table is recognised by its first two lines, so the line is tried as the delimiter row
      // below a header of two cells.
      const std::string table = "a|b\n" + line;
      SCOPED_TRACE(testing::dumpEscaped(line));
      Fence fence;
      EXPECT_EQ(isReference(*p, line + "\n", 4), 0u);
      EXPECT_EQ(isReference(*p, line + "\n", 8), 0u);
      EXPECT_EQ(isEmpty(line), 0u);
      EXPECT_EQ(isUnderlinedHeading(line), 0);
      EXPECT_FALSE(isPrefixHeading(*p, line));
      EXPECT_FALSE(isHRule(line));
      EXPECT_EQ(quotePrefix(line), 0u);
      EXPECT_EQ(uliPrefix(line), 0u);
      EXPECT_EQ(oliPrefix(line), 0u);
      EXPECT_EQ(dliPrefix(line), 0u);
      EXPECT_FALSE(openingFence(line, fence));
      EXPECT_EQ(tarnwick::html(*p, line, false), 0u);
      EXPECT_FALSE(startsTable(table));
      // Indented code is checked by hand: a tab or four spaces at the start of the line make it.
      EXPECT_FALSE(line[0] == '\t' || line.starts_with("    "));
    }
  }
  // A reader that refuses a line must also leave no trace: no link definition may have been stored
  // in the parser.
  EXPECT_TRUE(p->refs.empty());
}

// --- The dispatch and paragraphs ---

TEST(Dispatch, Paragraphs) {
  // With all extensions off, a paragraph ends at a blank line, a prefix heading, a rule or an
  // underline; list, quote, code and HTML lines are taken in as text. Spaces are trimmed only at
  // the outer ends of the whole paragraph, and tabs not at all. A line holding just a carriage
  // return is text, so it does not split a paragraph.
  expectTrees({
      {"empty input", "", ""},
      {"blank lines only", " \n\t\n  ", ""},
      {"one line", "hello world", "  Paragraph: '' content='hello world'\n"},
      {"lines until a blank one", "a\nb\n\nc\n",
       "  Paragraph: '' content='a\\nb'\n  Paragraph: '' content='c'\n"},
      {"outer spaces trimmed, inner ones kept", "  lead  \n  second  \n",
       "  Paragraph: '' content='lead  \\n  second'\n"},
      {"tabs are not trimmed", "  \tx\t", "  Paragraph: '' content='\\tx\\t'\n"},
      {"a carriage return line is not blank", "a\n\r\nb",
       "  Paragraph: '' content='a\\n\\r\\nb'\n"},
      {"a line of only a carriage return", "\r\n", "  Paragraph: '' content='\\r'\n"},
      {"continued by list, quote, code and HTML lines", "para\n* item\n> quote\n    code\n<div>",
       "  Paragraph: '' content='para\\n* item\\n> quote\\n    code\\n<div>'\n"},
      {"ended by a prefix heading", "para\n#h",
       "  Paragraph: '' content='para'\n  Heading: '' level=1 content='h'\n"},
      {"ended by a rule", "para\n***\nnext",
       "  Paragraph: '' content='para'\n  HorizontalRule: ''\n  Paragraph: '' content='next'\n"},
  });
}

TEST(Dispatch, UnderlinedHeadings) {
  // Only the line right above the underline becomes the heading; earlier lines are cut off as a
  // paragraph of their own. At the end of the input without a line feed the underline test fails:
  // "=====" then stays text, while "---" is still a rule and ends the paragraph.
  expectTrees({
      {"equals underline", "Title\n=====\n", "  Heading: '' level=1 content='Title'\n"},
      {"no final line feed: one paragraph",
       "Title\n=====", "  Paragraph: '' content='Title\\n====='\n"},
      {"dash underline takes only the line before", "a\nb\n---\n",
       "  Paragraph: '' content='a'\n  Heading: '' level=2 content='b'\n"},
      {"dashes ending the input are a rule", "a\nb\n---",
       "  Paragraph: '' content='a\\nb'\n  HorizontalRule: ''\n"},
      {"single mark, trailing spaces", "a\n=  \nb",
       "  Heading: '' level=1 content='a'\n  Paragraph: '' content='b'\n"},
      {"heading text trimmed", "  a  \n-\n", "  Heading: '' level=2 content='a'\n"},
      {"indented underline continues", "a\n ===\n", "  Paragraph: '' content='a\\n ==='\n"},
      {"spaced marks continue", "a\n= =\n", "  Paragraph: '' content='a\\n= ='\n"},
      {"not on the first line", "===\n", "  Paragraph: '' content='==='\n"},
  });
}

TEST(Dispatch, OrderDecidesBetweenConstructs) {
  // These inputs fit more than one construct, so they pin the order of the tests: indented code
  // comes before rules and items, and rules before items. Stars separated by tabs fail as a rule,
  // so the first one becomes a bullet and the rest its content. Changing the order in the dispatch
  // changes these trees.
  expectTrees({
      {"hash always heads", "#Title", "  Heading: '' level=1 content='Title'\n"},
      {"four spaces are code even when a rule", "    ***\n", "  CodeBlock: '***\\n'\n"},
      {"four spaces are code even when an item", "    * a", "  CodeBlock: '* a\\n'\n"},
      {"a rule wins over a list item", "* * *\n- - -\n",
       "  HorizontalRule: ''\n  HorizontalRule: ''\n"},
      {"tab-separated stars are an item", "*\t*\t*\n",
       "  List: '' flags=0x10 tight=true\n"
       "    Item: '' flags=0x10 bullet='*' delim='.'\n"
       "      Paragraph: '' content='*\\t*\\n'\n"},
      {"a failed HTML test falls through", "<ins>\nx\n</ins>\n\n",
       "  Paragraph: '' content='<ins>\\nx\\n</ins>'\n"},
  });
}

// --- Headings ---

TEST(Headings, Prefix) {
  // Closing marks come off even without a space before them, so "C#" becomes "C", unless a
  // backslash escapes them. The dump doubles each backslash: "a" with two backslashes and a mark
  // loses the mark, since the backslashes escape each other. Of seven marks the first six set the
  // level and the seventh begins the text. With a carriage return at the end the line no longer
  // ends in marks, so they stay.
  expectTrees({
      {"closing marks", "# Title #", "  Heading: '' level=1 content='Title'\n"},
      {"level two closing marks", "## Title ##", "  Heading: '' level=2 content='Title'\n"},
      {"no space before closing marks", "# C#", "  Heading: '' level=1 content='C'\n"},
      {"escaped hash stays", "# C\\#", "  Heading: '' level=1 content='C\\\\#'\n"},
      {"escaped backslash does not", "# a\\\\#", "  Heading: '' level=1 content='a\\\\\\\\'\n"},
      {"inner marks stay", "##a##b##", "  Heading: '' level=2 content='a##b'\n"},
      {"marks only vanish", "#\n###\n#######\n#   \n", ""},
      {"seventh mark is text", "####### x", "  Heading: '' level=6 content='# x'\n"},
      {"tab stays in the text", "#\tx", "  Heading: '' level=1 content='\\tx'\n"},
      {"carriage return keeps closing marks", "# a #\r\n",
       "  Heading: '' level=1 content='a #\\r'\n"},
      {"next line is a new block", "# h\npara",
       "  Heading: '' level=1 content='h'\n  Paragraph: '' content='para'\n"},
  });
}

// --- HTML blocks ---

TEST(HtmlBlocks, ClosingTag) {
  // A closing tag counts if the rest of its line is blank and then either the data ends or another
  // blank line follows. "</div>" and a line feed at the end therefore pass, but "</div>" as the
  // very last bytes does not. Refused closers are passed over in search of a later one. Nesting is
  // not counted: with two open "<div>" the first accepted closer ends the block and the second
  // becomes a paragraph.
  expectTrees({
      {"three lines and the end", "<div>\nhello\n</div>\n",
       "  HTMLBlock: '<div>\\nhello\\n</div>'\n"},
      {"three lines and a blank line", "<div>\nhello\n</div>\n\nafter",
       "  HTMLBlock: '<div>\\nhello\\n</div>'\n  Paragraph: '' content='after'\n"},
      {"text right after the closer", "<div>\nhello\n</div>\ntext\n",
       "  Paragraph: '' content='<div>\\nhello\\n</div>\\ntext'\n"},
      {"closer ends the input", "<div>\nhello\n</div>",
       "  Paragraph: '' content='<div>\\nhello\\n</div>'\n"},
      {"one line", "<div>x</div>\n\n", "  HTMLBlock: '<div>x</div>'\n"},
      {"closer on the opening line, then text", "<div>a</div>\n\nb",
       "  HTMLBlock: '<div>a</div>'\n  Paragraph: '' content='b'\n"},
      {"attributes", "<div class=\"a\">\nx\n</div>\n\n",
       "  HTMLBlock: '<div class=\"a\">\\nx\\n</div>'\n"},
      {"blank bytes before the line feeds stay", "<p>x</p>  \n \n",
       "  HTMLBlock: '<p>x</p>  \\n '\n"},
      {"failing closers are passed over", "<div>\n</div>x\n\n</div>\n",
       "  HTMLBlock: '<div>\\n</div>x\\n\\n</div>'\n"},
      {"the first accepted closer ends it", "<div>\n<div>\n</div>\n\n</div>\n\n",
       "  HTMLBlock: '<div>\\n<div>\\n</div>'\n  Paragraph: '' content='</div>'\n"},
      {"another tag does not close it", "<div>\n</p>\n\n",
       "  Paragraph: '' content='<div>\\n</p>'\n"},
      {"the tag is the whole alphanumeric run", "<div1>\n</div1>\n\n",
       "  Paragraph: '' content='<div1>\\n</div1>'\n"},
      {"the run stops at other bytes", "<div-x>\nq\n</div>\n\n",
       "  HTMLBlock: '<div-x>\\nq\\n</div>'\n"},
      {"case matters", "<DIV>\nx\n</DIV>\n\n", "  Paragraph: '' content='<DIV>\\nx\\n</DIV>'\n"},
      {"del is refused", "<del>\nx\n</del>\n\n", "  Paragraph: '' content='<del>\\nx\\n</del>'\n"},
      {"closer must match the opener's case", "<div>\nx\n</DIV>\n\n",
       "  Paragraph: '' content='<div>\\nx\\n</DIV>'\n"},
  });
}

TEST(HtmlBlocks, EveryBlockTagButInsAndDelOpens) {
  const char* opens[] = {
      "blockquote", "div",        "dl",      "fieldset", "form",   "h1",       "h2",      "h3",
      "h4",         "h5",         "h6",      "iframe",   "math",   "noscript", "ol",      "pre",
      "p",          "script",     "style",   "table",    "ul",     "address",  "article", "aside",
      "canvas",     "figcaption", "figure",  "footer",   "header", "hgroup",   "main",    "nav",
      "output",     "progress",   "section", "video",
  };
  // The block ends in one line feed, which is enough at the end of the data. The dump shows its
  // text without that line feed.
  for (std::string tag : opens) {
    std::string block = "<" + tag + ">\nx\n</" + tag + ">";
    EXPECT_EQ(blockTree(block + "\n"),
              "Document: ''\n  HTMLBlock: '<" + tag + ">\\nx\\n</" + tag + ">'\n");
  }
  // These must not open a block: "ins" and "del" are block tags that are refused, "span" and "a"
  // are inline, "DIV" differs in case, and "blockquotes" and "h7" only resemble a tag. The extra
  // blank line rules out the ending as the cause.
  for (std::string tag : {"ins", "del", "span", "a", "DIV", "blockquotes", "h7"}) {
    std::string input = "<" + tag + ">\nx\n</" + tag + ">\n\n";
    EXPECT_EQ(blockTree(input).find("HTMLBlock"), std::string::npos) << tag;
  }
}

TEST(HtmlBlocks, CommentsAndRules) {
  // The rest of the line after a comment or an "<hr>" must be blank and must not be empty, so
  // "<!-- x -->" at the very end of the input stays text while the same comment with two spaces
  // behind it is a block. Unlike the block tags, "hr" is matched in either case, and it must close
  // on its own line.
  expectTrees({
      {"comment then text", "<!-- note -->\ntext",
       "  HTMLBlock: '<!-- note -->'\n  Paragraph: '' content='text'\n"},
      {"text after the comment", "<!-- note --> x\n",
       "  Paragraph: '' content='<!-- note --> x'\n"},
      {"across lines", "<!-- a\nb -->\n", "  HTMLBlock: '<!-- a\\nb -->'\n"},
      {"shortest", "<!--->\n", "  HTMLBlock: '<!--->'\n"},
      {"not a comment", "<!-->\n", "  Paragraph: '' content='<!-->'\n"},
      {"comment ends the input", "<!-- x -->", "  Paragraph: '' content='<!-- x -->'\n"},
      {"trailing blanks at the end", "<!-- x -->  ", "  HTMLBlock: '<!-- x -->  '\n"},
      {"unclosed", "<!--\n\nx\n", "  Paragraph: '' content='<!--'\n  Paragraph: '' content='x'\n"},
      {"rule", "<hr>\n", "  HTMLBlock: '<hr>'\n"},
      {"rule, upper case, self-closed", "<HR/>\n", "  HTMLBlock: '<HR/>'\n"},
      {"rule with attributes", "<hr class=x>\nnext",
       "  HTMLBlock: '<hr class=x>'\n  Paragraph: '' content='next'\n"},
      {"rule ending the input", "<hr>", "  Paragraph: '' content='<hr>'\n"},
      {"rule followed by text", "<hr> x\n", "  Paragraph: '' content='<hr> x'\n"},
      {"rule name too long", "<hrx>\n", "  Paragraph: '' content='<hrx>'\n"},
      {"rule broken over lines", "<hr\n>\n", "  Paragraph: '' content='<hr\\n>'\n"},
  });
}

// --- Quotes ---

TEST(Quotes, Lines) {
  // A line without a marker still belongs to the quote unless a blank line came before it, and it
  // is parsed together with the quoted lines: "# b" after "> a" becomes a heading inside the
  // quote. In ">> a\n> b" the outer level leaves "> a\nb", so "b" is a lazy line of the inner
  // quote. A marker takes one space with it, so the five spaces before "code" leave four and make
  // indented code.
  expectTrees({
      {"lazy line", "> a\nb", "  BlockQuote: ''\n    Paragraph: '' content='a\\nb'\n"},
      {"blank line then text ends it", "> a\n\nb",
       "  BlockQuote: ''\n    Paragraph: '' content='a'\n  Paragraph: '' content='b'\n"},
      {"blank line then a quoted line continues", "> a\n\n> b",
       "  BlockQuote: ''\n    Paragraph: '' content='a'\n    Paragraph: '' content='b'\n"},
      {"blank lines inside", "> a\n\n\n> b",
       "  BlockQuote: ''\n    Paragraph: '' content='a'\n    Paragraph: '' content='b'\n"},
      {"two blank lines then text", "> a\n\n\nb",
       "  BlockQuote: ''\n    Paragraph: '' content='a'\n  Paragraph: '' content='b'\n"},
      {"no space after the marker", ">a", "  BlockQuote: ''\n    Paragraph: '' content='a'\n"},
      {"three spaces", "   > a", "  BlockQuote: ''\n    Paragraph: '' content='a'\n"},
      {"four spaces are code", "    > a", "  CodeBlock: '> a\\n'\n"},
      {"a marker line", "> a\n>\n> b",
       "  BlockQuote: ''\n    Paragraph: '' content='a'\n    Paragraph: '' content='b'\n"},
      {"empty quote", ">\n", "  BlockQuote: ''\n"},
      {"blank end of input", "> a\n  ", "  BlockQuote: ''\n    Paragraph: '' content='a'\n"},
      {"only one space belongs to the prefix", ">     code",
       "  BlockQuote: ''\n    CodeBlock: 'code\\n'\n"},
      {"nested", ">> a\n> b",
       "  BlockQuote: ''\n    BlockQuote: ''\n      Paragraph: '' content='a\\nb'\n"},
      {"a heading line continues the quote", "> a\n# b",
       "  BlockQuote: ''\n    Paragraph: '' content='a'\n    Heading: '' level=1 content='b'\n"},
      {"an item line continues the quote", "> * a\n* b",
       "  BlockQuote: ''\n"
       "    List: '' flags=0x10 tight=true\n"
       "      Item: '' flags=0x10 bullet='*' delim='.'\n"
       "        Paragraph: '' content='a\\n'\n"
       "      Item: '' flags=0x00 bullet='*' delim='.'\n"
       "        Paragraph: '' content='b'\n"},
  });
}

// --- Code ---

TEST(Code, Lines) {
  // One tab or four spaces are taken off each line, and no columns are counted: two spaces and a
  // tab are no code prefix. Blank lines between code lines stay as bare line feeds, while those
  // after the last code line are consumed. The last line gets a line feed even if the input has
  // none.
  expectTrees({
      {"tab", "\tcode", "  CodeBlock: 'code\\n'\n"},
      {"spaces before a tab are no prefix", "  \tcode", "  Paragraph: '' content='\\tcode'\n"},
      {"empty line inside", "    a\n\n    b", "  CodeBlock: 'a\\n\\nb\\n'\n"},
      {"blank bytes of a line inside dropped", "    a\n  \t \n    b\n",
       "  CodeBlock: 'a\\n\\nb\\n'\n"},
      {"trailing blank lines consumed", "    a\n\n\n   \n", "  CodeBlock: 'a\\n'\n"},
      {"one level removed", "        a\n\t\tb", "  CodeBlock: '    a\\n\\tb\\n'\n"},
      {"ends at an unindented line", "    a\nb",
       "  CodeBlock: 'a\\n'\n  Paragraph: '' content='b'\n"},
      {"three spaces end it", "    a\n   b", "  CodeBlock: 'a\\n'\n  Paragraph: '' content='b'\n"},
      {"carriage return stays", "    a\r\n", "  CodeBlock: 'a\\r\\n'\n"},
  });
}

// --- What it all renders as ---

TEST(BlockHtml, Documents) {
  // Blocks are separated by one blank line in the output, whatever number of them the source has,
  // and the first block has none before it. Hash marks without text leave neither an element nor a
  // gap.
  expectHtml({
      {"heading and paragraph", "# Title #\n\npara", "<h1>Title</h1>\n\n<p>para</p>\n"},
      {"underlined headings", "One\n===\nTwo\n---\n", "<h1>One</h1>\n\n<h2>Two</h2>\n"},
      {"quote of two paragraphs", "> a\n\n> b",
       "<blockquote>\n<p>a</p>\n\n<p>b</p>\n</blockquote>\n"},
      {"nested quote", "> a\n>\n> > b",
       "<blockquote>\n<p>a</p>\n\n<blockquote>\n<p>b</p>\n</blockquote>\n</blockquote>\n"},
      {"code is escaped, not parsed", "    x < 1 *a*\n\ny",
       "<pre><code>x &lt; 1 *a*\n</code></pre>\n\n<p>y</p>\n"},
      {"rules", "a\n\n***\n\nb", "<p>a</p>\n\n<hr>\n\n<p>b</p>\n"},
      {"rule first", "---\nb", "<hr>\n\n<p>b</p>\n"},
      {"raw HTML block", "a\n\n<div>x</div>\n\nb", "<p>a</p>\n\n<div>x</div>\n\n<p>b</p>\n"},
      {"comment block", "<!-- c -->\nb", "<!-- c -->\n\n<p>b</p>\n"},
      {"empty heading marks vanish", "#\n\nx", "<p>x</p>\n"},
  });
}

// A document shaped like the READMEs real projects ship.
TEST(BlockHtml, ReadmeFixture) {
  // The pieces depend on each other's endings: "Any will do." joins the quote as a lazy line, and
  // the HTML block is accepted because its closing tag is followed by the final line feed.
  const char* readme =
      "Project\n"
      "=======\n"
      "\n"
      "A small tool.\n"
      "It does one thing.\n"
      "\n"
      "Install\n"
      "-------\n"
      "\n"
      "    make\n"
      "    make install\n"
      "\n"
      "> Note: needs a compiler.\n"
      "Any will do.\n"
      "\n"
      "## Changes ##\n"
      "\n"
      "* 1.1: faster\n"
      "* 1.0: first release\n"
      "\n"
      "<div>\n"
      "footer\n"
      "</div>\n";
  EXPECT_EQ(html(readme),
            "<h1>Project</h1>\n\n"
            "<p>A small tool.\nIt does one thing.</p>\n\n"
            "<h2>Install</h2>\n\n"
            "<pre><code>make\nmake install\n</code></pre>\n\n"
            "<blockquote>\n<p>Note: needs a compiler.\nAny will do.</p>\n</blockquote>\n\n"
            "<h2>Changes</h2>\n\n"
            "<ul>\n<li>1.1: faster</li>\n<li>1.0: first release</li>\n</ul>\n\n"
            "<div>\nfooter\n</div>\n");
}

// --- The nesting limit ---

TEST(Nesting, SixteenQuotesDropTheirContent) {
  // The limit is met at the sixteenth quote: its node is still made, but its content is not
  // parsed, so the "a" is lost there. With fifteen the paragraph is kept.
  std::string fifteen = std::string(15, '>') + " a";
  std::string sixteen = std::string(16, '>') + " a";
  EXPECT_EQ(count(blockTree(fifteen), "BlockQuote"), 15u);
  EXPECT_EQ(count(blockTree(fifteen), "content='a'"), 1u);
  EXPECT_EQ(count(blockTree(sixteen), "BlockQuote"), 16u);
  EXPECT_EQ(count(blockTree(sixteen), "Paragraph"), 0u);
}

TEST(Nesting, HundredThousandQuoteMarkersGiveABoundedTree) {
  // The line holds 100,000 markers; a tree with a level for each would be far too deep to walk by
  // recursion. The result must equal that of sixteen markers: sixteen quotes and no paragraph.
  std::string deep;
  for (int i = 0; i < 100000; ++i)
    deep += "> ";
  deep += "a\n";
  std::string tree = blockTree(deep);
  EXPECT_EQ(count(tree, "BlockQuote"), 16u);
  EXPECT_EQ(count(tree, "Paragraph"), 0u);
  // The same through the whole pipeline.
  EXPECT_EQ(count(html(deep), "<blockquote>"), 16u);
}

TEST(Nesting, QuoteBuffersOutliveTheirParse) {
  // Every level's text lives in its own buffer; the finished tree still reads it (a dangling
  // view shows under the address sanitiser, or as garbage here).
  std::string md;
  // Paragraph i has i markers, from none up to eleven, and so stays below the nesting limit. The
  // blank lines between them do not end a quote, as a line with a marker follows, so the quotes
  // nest one inside the other.
  for (int i = 0; i < 12; ++i)
    md += std::string(i, '>') + " level" + std::to_string(i) + "\n\n";
  std::string tree = testing::parsedTree(md);
  // The closing quote mark in the searched text matters: without it "level1" would also be found
  // in "level10".
  for (int i = 0; i < 12; ++i)
    EXPECT_NE(tree.find("Text: 'level" + std::to_string(i) + "'"), std::string::npos) << i;
}

// --- Scan memory of the HTML-block tests ---

std::string repeat(std::string_view unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += unit;
  return s;
}

// `html` as first written, for one block start: every "</" after the opener is tried in turn.
std::size_t plainHTML(std::string_view data) {
  // "ins" and "del" are listed although they open nothing: as known tags they are refused further
  // down, without being tried as a comment or a rule first.
  static const std::vector<std::string_view> kBlockTags = {
      "blockquote", "del",   "div",    "dl",         "fieldset", "form",   "h1",     "h2",
      "h3",         "h4",    "h5",     "h6",         "iframe",   "ins",    "math",   "noscript",
      "ol",         "pre",   "p",      "script",     "style",    "table",  "ul",     "address",
      "article",    "aside", "canvas", "figcaption", "figure",   "footer", "header", "hgroup",
      "main",       "nav",   "output", "progress",   "section",  "video"};
  if (data.empty() || data[0] != '<') return 0;
  std::size_t i = 1;
  // The cast is needed because std::isalnum is undefined for negative values, which bytes above
  // 127 have where char is signed. The run stops at the first other byte, so "<div-x>" has the tag
  // "div".
  while (i < data.size() && std::isalnum(static_cast<unsigned char>(data[i])))
    ++i;
  const std::string_view tag = data.substr(1, i - 1);
  if (std::find(kBlockTags.begin(), kBlockTags.end(), tag) == kBlockTags.end()) {
    // The blank rest of the line is part of the block, so its length is added. At the end of the
    // data isEmpty gives 0 and the comment is refused.
    if (std::size_t n = inlineHTMLComment(data); n > 0 && isEmpty(data.substr(n)) > 0)
      return n + isEmpty(data.substr(n));
    // A new parser is used for the rule test, so that no memory from earlier calls can colour the
    // plain answer.
    std::unique_ptr<Markdown> fresh = New({WithNoExtensions()});
    return htmlHr(*fresh, data, false);
  }
  if (tag == "ins" || tag == "del") return 0;
  auto closes = [tag](std::string_view d) -> std::size_t {
    const std::size_t close = 2 + tag.size();
    // The size is tested first, because d[close] is read later in the same condition and must lie
    // inside the data.
    if (d.size() <= close || d.substr(0, 2) != "</" || d.substr(2, tag.size()) != tag ||
        d[close] != '>')
      return 0;
    std::size_t n = close + 1;
    const std::size_t blank = isEmpty(d.substr(n));
    if (blank == 0) return 0;
    n += blank;
    // Reaching the end stands in for the blank line. This must be asked before the next isEmpty,
    // which would give 0 on empty data and refuse the closer.
    if (n >= d.size()) return n;
    const std::size_t next = isEmpty(d.substr(n));
    return next > 0 ? n + next : 0;
  };
  const std::size_t closer = plain::findCloser(data, tag, closes);
  // The search gives only the position, so `closes` is run once more there for the length; the sum
  // counts from the start of the block.
  return closer == std::string_view::npos ? 0 : closer + closes(data.substr(closer));
}

// One parser reads `html` at every "<" of md in document order, as the dispatch does at block
// starts, and each answer must be the plain one.
void expectSameAsPlain(const std::string& md) {
  // The parser is kept for the whole document: its scan memory fills up from one "<" to the next,
  // and only such reuse can show a remembered answer that no longer holds.
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  const std::string_view data = md;
  for (std::size_t k = data.find('<'); k != std::string_view::npos; k = data.find('<', k + 1)) {
    // The call finds the block reader through its Markdown argument, although `html` without a
    // namespace otherwise means the helper of the fixture. A failed ASSERT leaves only this
    // function, so a caller's loop goes on with its next document.
    ASSERT_EQ(html(*p, data.substr(k), false), plainHTML(data.substr(k)))
        << "at " << k << " of " << testing::dumpEscaped(md);
  }
}

TEST(ScanMemory, FamiliesMatchThePlainScans) {
  // Each family repeats a shape where a scan can run far or stop for a special reason: openers
  // with no closer, closers refused because of text behind them, a single closer for hundreds of
  // openers, two tags interleaved, and comments mixed with tags. These are the cases where a
  // remembered result is used again at a later start.
  const std::vector<std::string> inputs = {
      repeat("<div>\n\n", 500),
      repeat("<!--\n\n", 500),
      repeat("<div>\n\n</div>x\n\n", 300),
      repeat("<!--\n\n", 300) + "-->x\n",
      repeat("<!--\n\n", 300) + "-->\n",
      repeat("<div>\n\n", 300) + "</div>\n",
      repeat("<div>\n\n<p>\n\n", 200) + "</p>\n\n</div>\n",
      repeat("<p>\n#h\n", 300) + "</p>\n",
      repeat("<div>\n\n> <div>\n> \n>\n", 200) + "</div>\n",
      repeat("<div>a</div>\n\n<div>\n</div>x\n", 200),
      repeat("* <div>\n\n  <div>\n  </div>\n\n", 100),
      repeat("<!-- a --> b\n<!-- c -->\n", 200),
      repeat("<div>\n<!-- x\n\n", 200) + "-->\n</div>\n\n",
  };
  for (const std::string& md : inputs)
    expectSameAsPlain(md);
}

// A parser keeps scan memory only for the levels at which it tried an HTML block, so that
// making one stays cheap.
TEST(ScanMemory, LevelsAreMadeOnlyWhereHTMLBlocksAreTried) {
  // Levels are made up to the deepest one at which an HTML block was tried: two at the top of the
  // document, and one more for each quote around it, so two quotes give 4. Quotes without HTML
  // give none, and the later comment at the top adds nothing to the four already there.
  struct Case {
    std::string_view md;
    std::size_t levels;
  } cases[] = {
      {"", 0},
      {"# a\n\n> b\n> > c *d* `e`\n", 0},
      {"<div>\nx\n</div>\n", 2},
      {"> > <div>\n> > x\n> > </div>\n\n<!-- a -->\n", 4},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Markdown> p = New({WithNoExtensions()});
    p->block(c.md);
    EXPECT_EQ(p->blockScans.size(), c.levels) << c.md;
  }
  // The deepest level that parses, and the HTML block found there.
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  // Fifteen quotes are the deepest that still parse their content, so the memory grows to 15 + 2 =
  // 17 levels. Both lines carry all the markers, and the final line feed lets the closing tag end
  // the block.
  p->block(repeat("> ", 15) + "<div>\n" + repeat("> ", 15) + "</div>\n");
  EXPECT_EQ(p->blockScans.size(), 17u);
  EXPECT_EQ(count(dump::Tree(p->doc), "HTMLBlock"), 1u);
}

TEST(ScanMemory, RandomDocumentsMatchThePlainScans) {
  // The line feed is listed three times to make line starts and blank lines common. Fragments such
  // as "<", "</" and "<div" join with their neighbours into broken or unexpected tags.
  const std::vector<std::string_view> pieces = {
      "<div>", "</div>", "<p>",  "</p>", "<!--", "-->", "<hr>",  "<ins>",  "</ins>", "\n",
      "\n",    "\n",     " ",    "x",    "> ",   "* ",  "  ",    "    ",   "#",      "-",
      "</",    "<",      "<div", ">",    "1. ",  "\t",  "<pre>", "</pre>",
  };
  // The fixed seed repeats the same documents from run to run with a given standard library; the
  // distributions may draw differently in another one, so a failure is best traced from the
  // document it prints.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 120);
  for (int round = 0; round < 3000; ++round) {
    std::string md;
    // The length is drawn once, at the start of the loop, and gives 1 to 120 pieces.
    for (int k = length(rng); k > 0; --k)
      md += pieces[pick(rng)];
    expectSameAsPlain(md);
  }
}

}  // namespace
}  // namespace tarnwick
