// The optional block syntax, one table of documents per extension bit: fenced code, pipe
// tables, a space after "#", heading ids (explicit, made, with the renderer's prefix and
// suffix), lax HTML blocks, blocks interrupting paragraphs and wide tabs. Every document is also
// rendered by a walk of the finished tree, which must agree with Run's block-by-block writer.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tarnwick/html.h"
#include "tarnwick/parser.h"
#include "tests/tarnwick/block_fixture.h"

namespace tarnwick {
namespace {

// A table's documents are read with the bits of `e` on top of no extensions, so a case shows one
// feature at a time unless several bits are passed. Each call makes a new renderer, so nothing
// that one rendering leaves in it can reach the next.
std::vector<Option> options(Extensions e, HTMLRendererParameters params = {}) {
  return {WithNoExtensions(), WithExtensions(e), WithRenderer(NewHTMLRenderer(std::move(params)))};
}

// The output of a plain walk of the finished tree, without the block-by-block writer.
std::string walked(std::string_view md, Extensions e, HTMLRendererParameters params = {}) {
  // The parser has to stay alive through the walk: the callback uses its renderer, and the nodes
  // come from its parse.
  std::unique_ptr<Markdown> p = New(options(e, std::move(params)));
  Node* ast = p->Parse(md);
  std::string out;
  // RenderNode is told whether the walk enters or leaves the node, and its result goes back to
  // WalkWith, which it steers. The text piles up in `out` in tree order.
  WalkWith(ast, [&](Node* n, bool entering) { return p->renderer->RenderNode(out, n, entering); });
  return out;
}

// A row holds one document and the single HTML text that both writers must give for it; `name`
// labels the row in a failure message.
struct Case {
  const char* name;
  std::string input;
  std::string html;
};

// Checks each document twice against the same text. If only the first check fails, the
// block-by-block writer differs from the tree; if both fail, look at the parser, the renderer or
// the expected text.
void expectHtml(Extensions e, const std::vector<Case>& cases, HTMLRendererParameters params = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The options are built again for each rendering from a copy of `params`, so heading ids
    // counted for one document do not shift those of the next.
    EXPECT_EQ(Run(c.input, options(e, params)), c.html) << "input: " << c.input;
    EXPECT_EQ(walked(c.input, e, params), c.html) << "walked, input: " << c.input;
  }
}

// --- Fenced code ---

TEST(FencedCode, Documents) {
  // An opening fence of three marks is closed by a run at least as long of the same mark, with
  // only spaces after it: five backticks and two spaces close, while "``` x" does not. A fence
  // indented by two spaces takes up to two spaces off each content line, so "    a" becomes "  a"
  // and " c" becomes "c". A carriage return is no blank: after the opening run it becomes the
  // language, and after the later run it stops that run from closing, so the block goes on to the
  // end of the input.
  expectHtml(
      ExtFencedCode,
      {
          {"backticks with a language", "```go\nx := 1\n```\n",
           "<pre><code class=\"language-go\">x := 1\n</code></pre>\n"},
          {"only the first word is the language", "~~~ c++ linenos\na\n~~~\n",
           "<pre><code class=\"language-c++\">a\n</code></pre>\n"},
          {"escapes and references in the info", "```a\\_b&amp;\"\nx\n```\n",
           "<pre><code class=\"language-a_b&amp;&quot;\">x\n</code></pre>\n"},
          {"the content is literal", "```\n# not a heading\n<b>*x*</b>\n\n- y\n```\n",
           "<pre><code># not a heading\n&lt;b&gt;*x*&lt;/b&gt;\n\n- y\n</code></pre>\n"},
          {"a shorter run does not close", "````\n```\n````\n", "<pre><code>```\n</code></pre>\n"},
          {"a longer run closes", "```\na\n`````  \nb\n",
           "<pre><code>a\n</code></pre>\n\n<p>b</p>\n"},
          {"the other mark does not close", "~~~\n```\n~~~\n", "<pre><code>```\n</code></pre>\n"},
          {"unclosed runs to the end", "```\na\n\nb", "<pre><code>a\n\nb\n</code></pre>\n"},
          {"empty block", "```\n```\n", "<pre><code></code></pre>\n"},
          {"text after a closing run does not close", "```\n``` x\n```\n",
           "<pre><code>``` x\n</code></pre>\n"},
          {"two marks are no fence", "``\nx\n``\n", "<p><code>\nx\n</code></p>\n"},
          {"a backtick in a backtick info string", "``` a`b\nx\n", "<p>``<code>a</code>b\nx</p>\n"},
          {"a tilde info string may hold backticks", "~~~ a`b\nx\n~~~\n",
           "<pre><code class=\"language-a`b\">x\n</code></pre>\n"},
          {"indentation of the fence comes off the lines", "  ```\n    a\n  b\n c\n  ```\n",
           "<pre><code>  a\nb\nc\n</code></pre>\n"},
          {"four spaces are indented code", "    ```\n    a\n",
           "<pre><code>```\na\n</code></pre>\n"},
          {"a fence ends a paragraph", "para\n```\ncode\n```\n",
           "<p>para</p>\n\n<pre><code>code\n</code></pre>\n"},
          {"in a quote", "> ```\n> a\n>\n> b\n> ```\n",
           "<blockquote>\n<pre><code>a\n\nb\n</code></pre>\n</blockquote>\n"},
          {"a quote's fence takes no lazy line", "> ```\n> a\nb\n",
           "<blockquote>\n<pre><code>a\n</code></pre>\n</blockquote>\n\n<p>b</p>\n"},
          {"in a list item, lines that look like blocks stay code, blank lines too, and the list "
           "tight",
           "- a\n  ```\n  - b\n  # c\n\n\n  d\n  ```\n- e\n",
           "<ul>\n<li>a\n<pre><code>- b\n# c\n\n\nd\n</code></pre></li>\n<li>e</li>\n</ul>\n"},
          {"an item that is a fence", "- ```\n  x\n  ```\n",
           "<ul>\n<li>\n<pre><code>x\n</code></pre></li>\n</ul>\n"},
          {"a fence after an item is no lazy line", "- a\n```\nx\n```\n",
           "<ul>\n<li>a</li>\n</ul>\n\n<pre><code>x\n</code></pre>\n"},
          {"a line the item does not indent ends its fence", "- ```\n  x\ny\n",
           "<ul>\n<li>\n<pre><code>x\n</code></pre></li>\n</ul>\n\n<p>y</p>\n"},
          {"a carriage return keeps a run from closing", "```\r\na\n```\r\n",
           "<pre><code class=\"language-\r\">a\n```\r\n</code></pre>\n"},
      });
}

// Without the bit the two runs of three backticks pair up as an inline code span inside a
// paragraph, so the language word turns into content.
TEST(FencedCode, OffByDefault) {
  EXPECT_EQ(testing::html("```go\nx\n```\n"), "<p><code>go\nx\n</code></p>\n");
}

// --- Tables ---

TEST(Tables, Documents) {
  // The header row sets the number of cells: under two columns, "x" gets an empty second cell and
  // "1|2|3" loses its third. A delimiter row must have as many cells as the header and hold a
  // dash, so "-|-|-" under "a|b" leaves plain text. One of the two rows may do without pipes, as
  // in "a" over "|-|". A carriage return is kept as content in the header's last cell, but makes a
  // delimiter row invalid.
  expectHtml(
      ExtTables,
      {
          {"header, alignments and a body",
           "| a | b | c | d |\n|---|:--|:-:|--:|\n| 1 | 2 | 3 | 4 |\n",
           "<table>\n<thead>\n<tr>\n<th>a</th>\n<th align=\"left\">b</th>\n<th "
           "align=\"center\">c</th>\n"
           "<th align=\"right\">d</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>1</td>\n"
           "<td align=\"left\">2</td>\n<td align=\"center\">3</td>\n<td align=\"right\">4</td>\n"
           "</tr>\n</tbody>\n</table>\n"},
          {"no outer pipes, short and long rows", "a|b\n-|-\nx\n1|2|3\n",
           "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
           "<td>x</td>\n<td></td>\n</tr>\n<tr>\n<td>1</td>\n<td>2</td>\n</tr>\n</tbody>\n</"
           "table>\n"},
          {"no body", "|a|\n|-|\n",
           "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n</table>\n"},
          {"escaped pipes, also in code", "a | b\n--|--\n`x\\|y` | *c\\|d*\n",
           "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
           "<td><code>x|y</code></td>\n<td><em>c|d</em></td>\n</tr>\n</tbody>\n</table>\n"},
          {"the header row ends a paragraph", "text\na|b\n-|-\n",
           "<p>text</p>\n\n<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n</"
           "table>\n"},
          {"a blank line ends the table", "a\n|-|\nb\n\nc\n",
           "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>b</td>\n</tr>\n"
           "</tbody>\n</table>\n\n<p>c</p>\n"},
          {"another block ends the table", "a\n|-|\n> q\n",
           "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n</table>\n\n<blockquote>\n"
           "<p>q</p>\n</blockquote>\n"},
          {"cell counts must agree", "a|b\n-|-|-\n", "<p>a|b\n-|-|-</p>\n"},
          {"an underline makes a heading", "a|b\n---\n", "<h2>a|b</h2>\n"},
          {"no dash, no delimiter row", "a|b\n:|:\n", "<p>a|b\n:|:</p>\n"},
          {"in a quote", "> a|b\n> -|-\n> 1|2\n",
           "<blockquote>\n<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</"
           "thead>\n<tbody>\n"
           "<tr>\n<td>1</td>\n<td>2</td>\n</tr>\n</tbody>\n</table>\n</blockquote>\n"},
          {"a carriage return stays in the last cell", "a|b\r\n-|-\n",
           "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b\r</th>\n</tr>\n</thead>\n</table>\n"},
          {"nor does a delimiter row end with one", "a|b\n-|-\r\n", "<p>a|b\n-|-\r</p>\n"},
      });
}

// A header of many columns over rows of one byte would fill in columns times rows cells: the
// fill-ins stop at the table's length plus an allowance, and the rest is text.
TEST(Tables, FillingShortRowsStaysInProportion) {
  // The header and the delimiter row take 8,001 bytes each and the thousand rows 2,000, so the
  // document has 18,002 bytes. Filling every row would make four million cells from it.
  const std::size_t columns = 4000;
  std::string doc;
  for (std::size_t i = 0; i < columns; ++i)
    doc += "|a";
  doc += "\n";
  for (std::size_t i = 0; i < columns; ++i)
    doc += "|-";
  doc += "\n";
  for (int i = 0; i < 1000; ++i)
    doc += "x\n";
  const std::string out = tarnwick::Run(doc, options(ExtTables));
  // The bound comes to 1,768,656 bytes. Four million empty cells of ten bytes each, "<td></td>"
  // and a line feed, would need about 40 million, so the check fails clearly if the filling is not
  // cut off.
  EXPECT_LT(out.size(), 40 * doc.size() + (1 << 20));
  EXPECT_EQ(testing::count(out, "<table>"), 1u);
  // The rows left over after the cut must come out as one paragraph of text, without opening a
  // second table.
  EXPECT_NE(out.find("<p>x\nx"), std::string::npos);
}

// A long table is written as it is read, row by row, not held whole until it ends.
TEST(Tables, LongTableGoesOutInPieces) {
  // The input has 120,008 bytes, and each body row becomes 42 bytes of HTML, so about 840,000
  // bytes go out. That leaves ample room for many pieces.
  std::string doc = "a|b\n-|-\n";
  for (int i = 0; i < 20000; ++i)
    doc += "x|*y*\n";
  std::size_t pieces = 0;
  std::string joined;
  // What has not gone to the callback by the end comes back as the return value, so the whole
  // output is the joined pieces followed by `rest`.
  const std::string rest = RunInPieces(
      doc, options(ExtTables),
      [&](std::string_view piece) {
        ++pieces;
        // The piece is a view that owns no bytes, so its text is copied while the callback runs.
        joined += piece;
      },
      4096);
  // The exact number of pieces is left open; more than ten is enough to tell piecewise output from
  // a table held until its end.
  EXPECT_GT(pieces, 10u);
  EXPECT_EQ(joined + rest, walked(doc, ExtTables));
}

// --- Headings ---

TEST(HeadingSpace, Documents) {
  // With this bit a run of one to six marks needs a space or a tab after it. The space is dropped,
  // but the tab stays in the heading's text. The same test decides whether a line interrupts a
  // paragraph, so "#b" continues the one above it while "# c" ends it. A lone "#" is no text
  // either: it disappears.
  expectHtml(
      ExtHeadingSpace,
      {
          {"no space: text", "#hashtag\n", "<p>#hashtag</p>\n"},
          {"a space or a tab", "# a\n##\tb\n", "<h1>a</h1>\n\n<h2>\tb</h2>\n"},
          {"seven marks are text", "####### a\n", "<p>####### a</p>\n"},
          {"hash marks alone make nothing", "#\nx\n", "<p>x</p>\n"},
          {"a #word line continues a paragraph", "a\n#b\n# c\n", "<p>a\n#b</p>\n\n<h1>c</h1>\n"},
      });
}

TEST(HeadingIDs, Explicit) {
  // The id is looked for once the closing hash marks are gone, so "## T {#t} ##" still has one. It
  // must end the line, contain no space and have heading text before it; otherwise the braces stay
  // as text. An id already taken gets a number, so the second "x" becomes "x-1".
  expectHtml(ExtExplicitHeadingIDs,
             {
                 {"prefix heading", "# Title {#intro}\n", "<h1 id=\"intro\">Title</h1>\n"},
                 {"underlined heading", "Title {#t}\n---\n", "<h2 id=\"t\">Title</h2>\n"},
                 {"closing hash marks come off first", "## T {#t} ##\n", "<h2 id=\"t\">T</h2>\n"},
                 {"the id is escaped", "# T {#a\"<b}\n", "<h1 id=\"a&quot;&lt;b\">T</h1>\n"},
                 {"a space in the braces: text", "# T {#a b}\n", "<h1>T {#a b}</h1>\n"},
                 {"nothing else: text", "# {#a}\n", "<h1>{#a}</h1>\n"},
                 {"not at the end: text", "# T {#a} x\n", "<h1>T {#a} x</h1>\n"},
                 {"the same id twice", "# A {#x}\n# B {#x}\n",
                  "<h1 id=\"x\">A</h1>\n\n<h1 id=\"x-1\">B</h1>\n"},
             });
}

TEST(HeadingIDs, Made) {
  // Ids are made from the text without its markup. Only ASCII letters are lowered: the "Ü" keeps
  // its case. In the last row the second "a" becomes "a-1", so the heading "a-1" finds its own id
  // taken and becomes "a-1-1"; the last "a" then passes over "a-1" and takes "a-2".
  expectHtml(ExtAutoHeadingIDs,
             {
                 {"lowered, spaces as dashes", "# Hello World\n",
                  "<h1 id=\"hello-world\">Hello World</h1>\n"},
                 {"markup and punctuation dropped", "## *Don't* `panic`, 2.0!\n",
                  "<h2 id=\"dont-panic-20\"><em>Don't</em> <code>panic</code>, 2.0!</h2>\n"},
                 {"dashes, underscores and other scripts kept", "# a_b-c Ünï 日本\n",
                  "<h1 id=\"a_b-c-Ünï-日本\">a_b-c Ünï 日本</h1>\n"},
                 {"nothing kept: no id", "# ***\n", "<h1>***</h1>\n"},
                 {"repeats numbered in order", "# a\n# a\n# a-1\n# a\n",
                  "<h1 id=\"a\">a</h1>\n\n<h1 id=\"a-1\">a</h1>\n\n<h1 id=\"a-1-1\">a-1</h1>\n\n"
                  "<h1 id=\"a-2\">a</h1>\n"},
             });
  // Explicit and made ids share one set of taken names: the heading "A" takes "b" by its braces,
  // so the id made for "B" has to become "b-1".
  expectHtml(ExtAutoHeadingIDs | ExtExplicitHeadingIDs,
             {
                 {"an explicit id wins", "# A {#b}\n# B\n",
                  "<h1 id=\"b\">A</h1>\n\n<h1 id=\"b-1\">B</h1>\n"},
             });
}

TEST(HeadingIDs, PrefixAndSuffix) {
  HTMLRendererParameters params;
  params.HeadingIDPrefix = "user-content-";
  // The quote mark shows that the suffix is escaped as an attribute value. The number of a repeat
  // goes before the suffix, so the second heading reads "a-1" and then the suffix.
  params.HeadingIDSuffix = "\"x";
  expectHtml(ExtAutoHeadingIDs,
             {{"both around the id", "# A\n# A\n",
               "<h1 id=\"user-content-a&quot;x\">A</h1>\n\n"
               "<h1 id=\"user-content-a-1&quot;x\">A</h1>\n"}},
             params);
  // Without an id there is nothing to put them around.
  expectHtml(0, {{"no id", "# A\n", "<h1>A</h1>\n"}}, params);
}

// A thousand headings of the same text take each suffix once: the count of ids tried is
// linear, which the time of this test would show if it were not.
TEST(HeadingIDs, ManyRepeatsStayLinear) {
  // The first heading takes plain "x" and the second "x-1", so the 20,000th ends at "x-19999".
  // Starting the count from 1 again at each heading would try about 200 million ids.
  std::string doc;
  for (int i = 0; i < 20000; ++i)
    doc += "# x\n";
  const std::string out = tarnwick::Run(doc, options(ExtAutoHeadingIDs));
  EXPECT_NE(out.find("<h1 id=\"x-19999\">x</h1>\n"), std::string::npos);
}

// --- Lax HTML blocks, blocks interrupting paragraphs, wide tabs ---

TEST(LooseHTMLBlocks, Documents) {
  // The bit drops the demand for a blank line after the closing tag and for a line feed at the end
  // of the input, and lets a block end a paragraph. The rest of the closing tag's line must still
  // be blank, so "</div> y" leaves a paragraph.
  expectHtml(
      ExtLooseHTMLBlocks,
      {
          {"no blank line after the closing tag", "<div>\nx\n</div>\nafter\n",
           "<div>\nx\n</div>\n\n<p>after</p>\n"},
          {"the closing tag may end the input", "<div>\nx\n</div>", "<div>\nx\n</div>\n"},
          {"a block ends a paragraph", "para\n<div>x</div>\n", "<p>para</p>\n\n<div>x</div>\n"},
          {"a comment at the end of the input", "<!-- c -->", "<!-- c -->\n"},
          {"text after the closing tag: no block", "<div>\nx\n</div> y\n",
           "<p><div>\nx\n</div> y</p>\n"},
      });
}

TEST(BlocksInterruptParagraphs, Documents) {
  // A numbered item interrupts only when it starts from 1, so that a line such as "1984. b" inside
  // a sentence stays text, and an item without content does not interrupt at all. The lines that
  // end a paragraph also end lazy continuation, so a quote after "- b" stands beside the list and
  // not in it.
  expectHtml(
      ExtBlocksInterruptParagraphs,
      {
          {"a bulleted item", "a\n- b\n", "<p>a</p>\n\n<ul>\n<li>b</li>\n</ul>\n"},
          {"a quote", "a\n> b\n", "<p>a</p>\n\n<blockquote>\n<p>b</p>\n</blockquote>\n"},
          {"a numbered item from 1", "a\n1. b\n", "<p>a</p>\n\n<ol>\n<li>b</li>\n</ol>\n"},
          {"a numbered item from elsewhere stays text", "in\n1984. b\n", "<p>in\n1984. b</p>\n"},
          {"an empty item stays text", "a\n+ \nb\n", "<p>a\n+\nb</p>\n"},
          {"indented code stays text", "a\n    b\n", "<p>a\n    b</p>\n"},
          {"a quote after an item is no lazy line", "- b\n> c\n",
           "<ul>\n<li>b</li>\n</ul>\n\n<blockquote>\n<p>c</p>\n</blockquote>\n"},
          {"nor are an item or a heading after a quote", "> a\n- b\n# h\n",
           "<blockquote>\n<p>a</p>\n</blockquote>\n\n<ul>\n<li>b</li>\n</ul>\n\n<h1>h</h1>\n"},
          {"text still is", "- a\nlazy\n> b\nlazy\n",
           "<ul>\n<li>a\nlazy</li>\n</ul>\n\n<blockquote>\n<p>b\nlazy</p>\n</blockquote>\n"},
      });
}

TEST(BlocksInterruptParagraphs, OffByDefault) {
  // Without the bit the item and quote lines are paragraph text, and the ">" is escaped.
  EXPECT_EQ(testing::html("a\n- b\n> c\n"), "<p>a\n- b\n&gt; c</p>\n");
}

TEST(WideTabs, TabWidthHandedOn) {
  // The engine counts no columns with the tab width but in footnote bodies; everything else
  // reads as without the bit.
  const std::string doc = "- a\n\tb\n\n\tcode\n";
  // Both sides come from the engine, so this pins only that the bit changes nothing here, for a
  // tab that continues an item and for one after a blank line.
  EXPECT_EQ(tarnwick::Run(doc, options(ExtWideTabs)), tarnwick::Run(doc, options(0)));
}

// --- All of them together, through both writers, on shapes that mix them ---

TEST(BlockExtensions, AllTogether) {
  const Extensions all = ExtFencedCode | ExtTables | ExtHeadingSpace | ExtExplicitHeadingIDs |
                         ExtAutoHeadingIDs | ExtLooseHTMLBlocks | ExtBlocksInterruptParagraphs |
                         ExtWideTabs;
  // In the second row the first heading takes "h" and the item's heading "h-1". If the ids of the
  // cut-back items were not given back, the rewritten item would get "h-2".
  expectHtml(
      all,
      {
          {"a table and a fence in a tight list",
           "- a|b\n  -|-\n  1|2\n- ```sh\n  ls\n  ```\n- c\n",
           "<ul>\n<li>\n<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n<tbody>\n"
           "<tr>\n<td>1</td>\n<td>2</td>\n</tr>\n</tbody>\n</table>\n</li>\n<li>\n"
           "<pre><code class=\"language-sh\">ls\n</code></pre></li>\n<li>c</li>\n</ul>\n"},
          // The writer writes the first items as those of a tight list, then cuts them back and
          // writes
          // them again: the ids they took are given back first.
          {"a list that turns loose keeps its headings' ids",
           "# h\n- # h\n  ```\n  ```\n- b\n\n- c\n",
           "<h1 id=\"h\">h</h1>\n\n<ul>\n<li>\n<h1 "
           "id=\"h-1\">h</h1>\n\n<pre><code></code></pre></li>\n\n"
           "<li><p>b</p></li>\n\n<li><p>c</p></li>\n</ul>\n"},
          {"a definition makes the writer wait", "# T\n\n[x]: /u\n\na|b\n-|-\n[x]|2\n",
           "<h1 "
           "id=\"t\">T</h1>\n\n<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n"
           "<tbody>\n<tr>\n<td><a href=\"/u\">x</a></td>\n<td>2</td>\n</tr>\n</tbody>\n</table>\n"},
      });
}

// Documents of random pieces of the syntax: the block-by-block writer must write what a walk of
// the finished tree writes, with every block feature on.
TEST(BlockExtensions, WritersAgreeOnRandomDocuments) {
  const Extensions all = ExtFencedCode | ExtTables | ExtHeadingSpace | ExtExplicitHeadingIDs |
                         ExtAutoHeadingIDs | ExtLooseHTMLBlocks | ExtBlocksInterruptParagraphs |
                         ExtWideTabs;
  // Line feeds appear more than once in the list, so that random documents break into lines often
  // enough to start blocks.
  const std::vector<std::string> pieces = {
      "a",    " b", "|",  "-",     ":",      "```",        "~~~",       "# ", "#",
      "{#x}", "> ", "- ", "1. ",   "    ",   "\t",         "\n",        "\n", "\n\n",
      "\\",   "`",  "*",  "<div>", "</div>", "<!-- c -->", "[r]: /u\n", "[r]"};
  // The seed is fixed and the numbers are reduced by remainder, so the same documents come up on
  // each run and with each standard library.
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::string doc;
    // Between 0 and 39 pieces, so the empty document is tried too.
    const int n = static_cast<int>(rng() % 40);
    for (int k = 0; k < n; ++k)
      doc += pieces[rng() % pieces.size()];
    // No expected HTML is known here: the check is that the two writers agree. The first
    // difference stops the test and prints its document.
    ASSERT_EQ(tarnwick::Run(doc, options(all)), walked(doc, all)) << "input: " << doc;
  }
}

}  // namespace
}  // namespace tarnwick
