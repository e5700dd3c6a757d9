// Lists: item prefixes, how an item's lines are classified, nesting, block and inline mode,
// the flags on List and Item nodes, tightness, and what lists render as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnwick/block.h"
#include "tests/tarnwick/block_fixture.h"

namespace tarnwick {
namespace {

using testing::blockTree;
using testing::count;
using testing::expectTrees;
using testing::html;
using testing::TreeCase;

// Dump lines, so the cases read like the tree.
std::string list(int depth, int flags, bool tight) {
  // The longest line, with tight=false, takes 32 characters and a terminator, so 64 bytes leave
  // room. The %02x pads to two digits: no flags print as 0x00, and First | HasBlock as 0x18.
  char buf[64];
  std::snprintf(buf, sizeof buf, "List: '' flags=0x%02x tight=%s\n", flags,
                tight ? "true" : "false");
  // Two spaces stand for one level of the tree. Document is depth 0, so a top list is at 1, its
  // items at 2 and their blocks at 3, which is why the hand-written Heading and CodeBlock lines in
  // the cases start with six spaces.
  return std::string(2 * depth, ' ') + buf;
}

// The default bullet also serves for numbered items and definition markers, which the dump shows
// with '*' as well. Only '-' and '+' items need the argument.
std::string item(int depth, int flags, char bullet = '*') {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Item: '' flags=0x%02x bullet='%c' delim='.'\n", flags, bullet);
  return std::string(2 * depth, ' ') + buf;
}

// The content is put in as given, so callers spell a line break the way the dump does, as a
// backslash and an n: para(3, "a\\n"). A paragraph without text has no content field in the dump,
// so the empty item's line is written out by hand.
std::string para(int depth, std::string_view content) {
  return std::string(2 * depth, ' ') + "Paragraph: '' content='" + std::string(content) + "'\n";
}

// These are the numbers the dump prints, joined with |: First | Last gives 0x30, and Ordered |
// HasBlock | Last gives 0x29.
constexpr int First = 0x10, HasBlock = 0x08, Last = 0x20, Ordered = 0x01;

// The prefix length counts the indentation, the marker and one space or tab after it: "   * a"
// gives 3 + 1 + 1 = 5. Up to three leading spaces are accepted; a fourth, or a leading tab, gives
// 0. Whitespace after the marker is required but text is not, so "* " gives 2 and "*" gives 0.
TEST(ListPrefixes, Bulleted) {
  struct {
    std::string_view data;
    std::size_t n;
  } cases[] = {
      {"* a", 2}, {"- a", 2}, {"+ a", 2}, {"*\ta", 2}, {"   * a", 5}, {"    * a", 0},
      {"*a", 0},  {"* ", 2},  {"*", 0},   {"# a", 0},  {"** a", 0},   {"\t* a", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(uliPrefix(c.data), c.n) << c.data;
}

// The number may have any of the tested lengths: 15 digits, the dot and a space make 17, and "
// 10.\ta" makes 3 + 2 + 1 + 1 = 7. The dot needs a digit before it and whitespace after it.
TEST(ListPrefixes, NumberedAndDefinition) {
  struct {
    std::string_view data;
    std::size_t n;
  } cases[] = {
      {"1. a", 3},      {"2. a", 3}, {"123456789012345. a", 17},
      {"   10.\ta", 7}, {"1.a", 0},  {"1) a", 0},
      {". a", 0},       {"1.", 0},   {"    1. a", 0},
      {"a1. b", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(oliPrefix(c.data), c.n) << c.data;
  EXPECT_EQ(dliPrefix(": a"), 2u);
  EXPECT_EQ(dliPrefix(":\ta"), 2u);
  EXPECT_EQ(dliPrefix(":a"), 0u);
  // Unlike the other two markers, a colon may not be indented at all. The nesting case with " : b"
  // depends on this.
  EXPECT_EQ(dliPrefix(" : a"), 0u);
  EXPECT_EQ(dliPrefix(":"), 0u);
}

// An item's mode shows in its paragraph text. Inline mode keeps the line break and trailing
// spaces, as in "a\\n"; block mode parses the lines as blocks and gives a plain "a". One item with
// HasBlock is enough to make its list tight=false. Last marks an item closed by a blank line with
// an outside block after it, so the final item of the input does not carry it.
TEST(Lists, ItemsAndModes) {
  // After a blank line, four spaces are spent on belonging to the item. Eight spaces before "code"
  // therefore leave four, which make a code block, while four leave none and give a second
  // paragraph. Without a blank line, quote, code and rule lines simply continue the item's text.
  expectTrees({
      {"two tight items", "* a\n* b",
       list(1, First, true) + item(2, First) + para(3, "a\\n") + item(2, 0) + para(3, "b")},
      {"blank line between items: loose, block mode", "* a\n\n* b",
       list(1, First, false) + item(2, First | HasBlock) + para(3, "a") + item(2, HasBlock) +
           para(3, "b")},
      {"blank line then text ends the list", "* a\n\nb",
       list(1, First, true) + item(2, First | Last) + para(3, "a\\n") +
           "  Paragraph: '' "
           "content='b'\n"},
      {"indented text after a blank line stays", "* a\n\n    b",
       list(1, First, false) + item(2, First | HasBlock) + para(3, "a") + para(3, "b")},
      {"lazy continuation", "* a\nb", list(1, First, true) + item(2, First) + para(3, "a\\nb")},
      {"lazy quote, code and rule lines", "* a\n> b\n    c\n* * *",
       list(1, First, true) + item(2, First) + para(3, "a\\n> b\\nc\\n* * *")},
      {"a heading line makes the item block mode", "* a\n#b",
       list(1, First, false) + item(2, First | HasBlock) + para(3, "a") +
           "      Heading: '' level=1 content='b'\n"},
      {"a heading after a blank line ends the list", "* a\n\n# h",
       list(1, First, true) + item(2, First | Last) + para(3, "a\\n") +
           "  Heading: '' level=1 content='h'\n"},
      {"an indented heading after a blank line belongs", "* a\n\n    # h",
       list(1, First, false) + item(2, First | HasBlock) + para(3, "a") +
           "      Heading: '' level=1 content='h'\n"},
      {"a rule after a blank line ends the list", "* a\n\n---",
       list(1, First, true) + item(2, First | Last) + para(3, "a\\n") + "  HorizontalRule: ''\n"},
      {"code after a blank line", "* a\n\n        code",
       list(1, First, false) + item(2, First | HasBlock) + para(3, "a") +
           "      CodeBlock: 'code\\n'\n"},
      {"four spaces after a blank line are text", "* a\n\n    code",
       list(1, First, false) + item(2, First | HasBlock) + para(3, "a") + para(3, "code")},
      {"trailing blank line changes nothing", "* a\n   ",
       list(1, First, true) + item(2, First) + para(3, "a\\n")},
      {"inline mode keeps spaces", "*   a  \n   b  \n",
       list(1, First, true) + item(2, First) + para(3, "a  \\nb  \\n")},
      {"empty item at the end", "* ",
       list(1, First, true) + item(2, First) + "      Paragraph: ''\n"},
      {"empty first line", "*  \n  b\n",
       list(1, First, true) + item(2, First) + para(3, "\\nb\\n")},
  });
}

// The first item decides whether the list is Ordered, and later items take that flag whatever
// their own marker is. A change of marker never starts a new list in these cases; each bulleted
// item just records its own character.
TEST(Lists, MarkersAndKinds) {
  expectTrees({
      {"bullet of each item", "- a\n+ b\n* c",
       list(1, First, true) + item(2, First, '-') + para(3, "a\\n") + item(2, 0, '+') +
           para(3, "b\\n") + item(2, 0, '*') + para(3, "c")},
      {"numbered then bulleted: one numbered list", "1. a\n* b",
       list(1, Ordered | First, true) + item(2, Ordered | First) + para(3, "a\\n") +
           item(2, Ordered) + para(3, "b")},
      {"bulleted then numbered: one bulleted list", "- a\n1. b",
       list(1, First, true) + item(2, First, '-') + para(3, "a\\n") + item(2, 0, '*') +
           para(3, "b")},
      {"a definition marker is one more item", "- a\n: b",
       list(1, First, true) + item(2, First, '-') + para(3, "a\\n") + item(2, 0, '*') +
           para(3, "b")},
      {"no start number", "2. a",
       list(1, Ordered | First, true) + item(2, Ordered | First) + para(3, "a")},
      {"tab after the marker", "*\ta", list(1, First, true) + item(2, First) + para(3, "a")},
      {"not items", "*a\n\n1.a\n\n1) a",
       "  Paragraph: '' content='*a'\n  Paragraph: '' content='1.a'\n"
       "  Paragraph: '' content='1) a'\n"},
      {"a rule is not a list", "* * *", "  HorizontalRule: ''\n"},
      {"lists separated by a paragraph", "* a\n\nb\n\n* c",
       list(1, First, true) + item(2, First | Last) + para(3, "a\\n") + para(1, "b") +
           list(1, First, true) + item(2, First) + para(3, "c")},
  });
}

// An item line nests when it is indented deeper than the current item, even by one space;
// otherwise it is the next item. The results fit removing up to four spaces per level: indents 2
// and 4 both become 0, so b and c are siblings, while 4 and 8 become 0 and 4, so c nests under b.
TEST(Lists, Nesting) {
  expectTrees({
      {"a deeper item line nests", "* a\n  * b\n* c",
       list(1, First, true) + item(2, First) + para(3, "a\\n") + list(3, First, true) +
           item(4, First) + para(5, "b\\n") + item(2, 0) + para(3, "c")},
      {"two-space steps collapse at the third level", "* a\n  * b\n    * c",
       list(1, First, true) + item(2, First) + para(3, "a\\n") + list(3, First, true) +
           item(4, First) + para(5, "b\\n") + item(4, 0) + para(5, "c")},
      {"four-space steps nest", "* a\n    * b\n        * c",
       list(1, First, true) + item(2, First) + para(3, "a\\n") + list(3, First, true) +
           item(4, First) + para(5, "b\\n") + list(5, First, true) + item(6, First) + para(7, "c")},
      {"tab steps nest", "* a\n\t* b\n\t\t* c",
       list(1, First, true) + item(2, First) + para(3, "a\\n") + list(3, First, true) +
           item(4, First) + para(5, "b\\n") + list(5, First, true) + item(6, First) + para(7, "c")},
      {"no deeper than the item is the next item", "  * a\n * b\n * c",
       list(1, First, true) + item(2, First) + para(3, "a\\n") + item(2, 0) + para(3, "b\\n") +
           item(2, 0) + para(3, "c")},
      {"one space deeper nests", "  * a\n   * b",
       list(1, First, true) + item(2, First) + para(3, "a\\n") + list(3, First, true) +
           item(4, First) + para(5, "b")},
      {"text after the nested list goes with it", "* a\n  * b\n  c",
       list(1, First, true) + item(2, First) + para(3, "a\\n") + list(3, First, true) +
           item(4, First) + para(5, "b\\nc")},
      {"blank line before a nested item: block mode, two parts", "* a\n\n  * b",
       list(1, First, false) + item(2, First | HasBlock) + para(3, "a") + list(3, First, true) +
           item(4, First) + para(5, "b")},
      // The line " : b" is no longer than the item's indentation, so it ends the item, but
      // a definition marker may not be indented, so it starts no item either.
      {"an indented definition marker ends the list", "  * a\n : b",
       list(1, First, true) + item(2, First) + para(3, "a\\n") + para(1, ": b")},
  });
}

// The flag never reaches back, so "a" keeps its line break and has First alone, yet the list as a
// whole is loose.
TEST(Lists, HasBlockIsCarriedForward) {
  // The item before the blank line turns block mode; the earlier one stays inline mode, the
  // later ones inherit the flag.
  expectTrees({
      {"carried forward", "* a\n* b\n\n* c\n* d",
       list(1, First, false) + item(2, First) + para(3, "a\\n") + item(2, HasBlock) + para(3, "b") +
           item(2, HasBlock) + para(3, "c") + item(2, HasBlock) + para(3, "d")},
      {"the last item carries Last", "1. a\n\n2. b\n\nc",
       list(1, Ordered | First, false) + item(2, Ordered | First | HasBlock) + para(3, "a") +
           item(2, Ordered | HasBlock | Last) + para(3, "b") + para(1, "c")},
  });
}

struct HtmlCase {
  const char* name;
  std::string input;
  std::string html;
};

// A tight list writes item text bare; a loose one wraps it in paragraph tags and puts an empty
// line between items. The number in "3. a" leaves no trace in the output.
TEST(ListHtml, Rendering) {
  const HtmlCase cases[] = {
      {"tight", "* a\n* b", "<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n"},
      {"loose", "* a\n\n* b", "<ul>\n<li><p>a</p></li>\n\n<li><p>b</p></li>\n</ul>\n"},
      {"ordered", "3. a", "<ol>\n<li>a</li>\n</ol>\n"},
      {"nested in a tight item", "* a\n  * b",
       "<ul>\n<li>a\n\n<ul>\n<li>b</li>\n</ul></li>\n</ul>\n"},
      {"two paragraphs in an item", "* a\n\n    b", "<ul>\n<li><p>a</p>\n\n<p>b</p></li>\n</ul>\n"},
      {"paragraph after a tight list", "* a\n\nb", "<ul>\n<li>a</li>\n</ul>\n\n<p>b</p>\n"},
      {"heading in an item", "* a\n#b", "<ul>\n<li><p>a</p>\n\n<h1>b</h1></li>\n</ul>\n"},
      {"code in an item", "* a\n\n        c",
       "<ul>\n<li><p>a</p>\n\n<pre><code>c\n</code></pre></li>\n</ul>\n"},
      {"list in a quote", "> * a\n> * b",
       "<blockquote>\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n</blockquote>\n"},
  };
  for (const HtmlCase& c : cases) {
    // The comparison alone would show only the two HTML strings, so the trace names the failing
    // case.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(html(c.input), c.html);
  }
}

// A changelog with nested lists and a quote inside an item. The quote after a blank line makes
// the second item block mode, and with it the whole list loose, so the first item's text gets
// paragraph tags too although it was read in inline mode.
TEST(ListHtml, ChangelogFixture) {
  // The four spaces before the quote keep it in the second item despite the blank line, while the
  // unindented last line ends the list.
  const char* changelog =
      "Changes\n"
      "=======\n"
      "\n"
      "1. Version two\n"
      "    - new parser\n"
      "    - faster output\n"
      "2. Version one\n"
      "\n"
      "    > first public release\n"
      "\n"
      "Thanks to everyone.\n";
  // Looseness belongs to each list separately: the nested bullets stay tight and get no paragraph
  // tags although the numbered list around them is loose.
  EXPECT_EQ(html(changelog),
            "<h1>Changes</h1>\n\n"
            "<ol>\n"
            "<li><p>Version two</p>\n\n"
            "<ul>\n<li>new parser</li>\n<li>faster output</li>\n</ul></li>\n\n"
            "<li><p>Version one</p>\n\n"
            "<blockquote>\n<p>first public release</p>\n</blockquote>\n</li>\n"
            "</ol>\n\n"
            "<p>Thanks to everyone.</p>\n");
}

// --- Bounds and cost ---

TEST(ListBounds, NestingStopsAtTheLimit) {
  // 40 levels of tab-indented items: 16 lists are made; deeper levels are dropped.
  std::string md;
  for (int d = 0; d < 40; ++d)
    md += std::string(d, '\t') + "* a\n";
  std::string tree = testing::parsedTree(md);
  // The count looks for text in the dump, so the item text must not contain "List:" or "Item:"
  // itself.
  EXPECT_EQ(count(tree, "List:"), 16u);
  EXPECT_EQ(count(tree, "Item:"), 16u);
}

TEST(ListBounds, DeepIndentsRepeatedStayBounded) {
  // Four-space steps from 0 to 76, repeated: each cycle nests as deep as the limit allows.
  std::string cycle;
  for (int d = 0; d < 20; ++d)
    cycle += std::string(4 * d, ' ') + "* a\n";
  std::string md;
  for (int i = 0; i < 200; ++i)
    md += cycle;
  std::string tree = testing::parsedTree(md);
  // The unindented line of each cycle is the next item of one top list; each item nests 15
  // lists below it before the limit drops the rest.
  EXPECT_EQ(count(tree, "List:"), 1u + 200u * 15u);
  std::size_t deepest = 0;
  // Each pass measures the indentation of one dump line and halves it to get the depth. The dump
  // has to end with a newline, since i moves to the byte after each one and so lands exactly on
  // tree.size().
  for (std::size_t i = 0; i < tree.size();) {
    std::size_t spaces = tree.find_first_not_of(' ', i) - i;
    deepest = std::max(deepest, spaces / 2);
    i = tree.find('\n', i) + 1;
  }
  // Document is at depth 0, the lists and items fill 1 to 32, the paragraph is at 33 and its text
  // at 34.
  EXPECT_EQ(deepest, 34u);  // Document, 16 x (List, Item), Paragraph, Text
}

// Each "* item" line returns to the outer list, and each "  * sub" opens a nested list of one
// item. That makes 1 + 20000 lists and 2 * 20000 items.
TEST(ListBounds, ManyItemsAreOneList) {
  std::string md;
  for (int i = 0; i < 20000; ++i)
    md += "* item\n  * sub\n";
  std::string tree = blockTree(md);
  EXPECT_EQ(count(tree, "List:"), 20001u);
  EXPECT_EQ(count(tree, "Item:"), 40000u);
}

}  // namespace
}  // namespace tarnwick
