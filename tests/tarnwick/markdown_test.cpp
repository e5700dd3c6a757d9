// The render driver and its options, and the parser frame's paragraphs and blank lines.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tarnwick/document.h"
#include "tarnwick/html.h"
#include "tarnwick/parser.h"

namespace tarnwick {
namespace {

// Writes one letter per call so the order of calls shows in the output.
class RecordingRenderer : public Renderer {
 public:
  explicit RecordingRenderer(WalkStatus onFirstVisit = WalkNext) : first_(onFirstVisit) {}
  void RenderHeader(std::string& w, Node*) override { w += "H"; }
  void RenderFooter(std::string& w, Node*) override { w += "F"; }
  WalkStatus RenderNode(std::string& w, Node* node, bool entering) override {
    w += std::string(String(node->Type)) + (entering ? "+" : "-") + " ";
    return visits_++ == 0 ? first_ : WalkNext;
  }

 private:
  WalkStatus first_;
  int visits_ = 0;
};

TEST(Run, CallsHeaderNodesFooterInOrder) {
  auto r = std::make_shared<RecordingRenderer>();
  EXPECT_EQ(tarnwick::Run("a\n", {WithRenderer(r)}),
            "HDocument+ Paragraph+ Text+ Paragraph- Document- F");
}

TEST(Run, FooterFollowsAStoppedWalk) {
  EXPECT_EQ(tarnwick::Run("a\n", {WithRenderer(std::make_shared<RecordingRenderer>(WalkStop))}),
            "HDocument+ F");
  EXPECT_EQ(tarnwick::Run("a\n", {WithRenderer(std::make_shared<RecordingRenderer>(WalkSkip))}),
            "HDocument+ F");
}

TEST(Run, LaterOptionsOverrideEarlierOnes) {
  auto r = std::make_shared<RecordingRenderer>();
  // WithNoExtensions then WithRenderer: extension set 0 stays, the later renderer renders.
  std::unique_ptr<Markdown> p = New({WithNoExtensions(), WithRenderer(r)});
  EXPECT_EQ(p->extensions, 0u);
  EXPECT_EQ(p->renderer, r);
  // WithNoExtensions then WithExtensions: the set changes, the HTML renderer stays.
  p = New({WithNoExtensions(), WithExtensions(ExtTables)});
  EXPECT_EQ(p->extensions, ExtTables);
  EXPECT_NE(dynamic_cast<HTMLRenderer*>(p->renderer.get()), nullptr);
  // Defaults alone: Run applies them first, so a caller's option wins.
  EXPECT_EQ(tarnwick::Run("a", {WithNoExtensions()}), "<p>a</p>\n");
}

TEST(Run, EachWithNoExtensionsMakesANewRenderer) {
  Option o = WithNoExtensions();
  std::unique_ptr<Markdown> a = New({o});
  std::unique_ptr<Markdown> b = New({o});
  EXPECT_NE(a->renderer, b->renderer);
}

TEST(New, SetsTheFixedFieldsAfterTheOptions) {
  Option meddle = [](Markdown& p) {
    p.maxNesting = 3;
    p.insideLink = true;
  };
  std::unique_ptr<Markdown> p = New({meddle});
  EXPECT_EQ(p->maxNesting, 16);
  EXPECT_FALSE(p->insideLink);
  EXPECT_EQ(p->doc, p->tip);
  EXPECT_EQ(p->doc->Type, NodeType::Document);
  auto handler = [&p](unsigned char c) { return p->inlineCallback[c]; };
  EXPECT_EQ(handler('*'), handler('_'));
  EXPECT_EQ(handler('a'), nullptr);
  EXPECT_EQ(handler('~'), nullptr);
}

std::string html(std::string_view md) {
  return Run(md, {WithNoExtensions()});
}

TEST(Paragraphs, BlankLinesSeparateAndSpacesAreTrimmed) {
  struct Case {
    std::string_view md, want;
  } cases[] = {
      {"", ""},
      {" \t \n\n  ", ""},
      {"a\nb\n", "<p>a\nb</p>\n"},
      {"a\n\nb", "<p>a</p>\n\n<p>b</p>\n"},
      {"  a \n   b   ", "<p>a\n   b</p>\n"},
      {"a\n \t\nb", "<p>a</p>\n\n<p>b</p>\n"},
      // A line holding only a carriage return is not blank.
      {"a\n\r\nb", "<p>a\n\r\nb</p>\n"},
      {"\r", "<p>\r</p>\n"},
      // Only spaces are trimmed, never tabs.
      {"\ta", "<pre><code>a\n</code></pre>\n"},
      {"a\t", "<p>a\t</p>\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(html(c.md), c.want) << c.md;
}

TEST(Paragraphs, AnyBytesAreAccepted) {
  std::string nul("a\0b\xff\xfe\r\n", 7);
  EXPECT_EQ(html(nul), std::string("<p>a\0b\xff\xfe\r</p>\n", 14));
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// What Run would write from a walk of the whole finished tree.
std::string renderWholeTree(std::string_view md, HTMLFlags flags, Extensions ext = 0) {
  HTMLRendererParameters params;
  params.Flags = flags;
  auto r = NewHTMLRenderer(params);
  return Render(Parse(std::string(md), {WithNoExtensions(), WithRenderer(r), WithExtensions(ext)}),
                *r);
}

std::string runWithFlags(std::string_view md, HTMLFlags flags) {
  HTMLRendererParameters params;
  params.Flags = flags;
  return tarnwick::Run(md, {WithNoExtensions(), WithRenderer(NewHTMLRenderer(params))});
}

// Run writes each paragraph's inline nodes as soon as they are complete and lets them go; the
// bytes must be those of the whole-tree walk, for every kind of neighbour a block can have and
// for long paragraphs of many constructs.
TEST(Run, BlockByBlockEqualsTheWholeTree) {
  std::vector<std::string> docs = {
      "",
      "a\n\nb",
      "# h\npara *em* [l](/u \"t\")\n***\n> q *x*\n> > deeper\n\n* a\n* b\n\n    code\n",
      "[r]: /x\n\n![i][r] [r] <http://a.b/c>\n\n<div>\nx\n</div>\n\nafter",
      "* a\n\n  b\n* c\n  * d\n\n1. x\n2. y\n\ntext after list",
      "&amp; &copy; `c` \\* **s** ***t*** _u_\nline  \nbreak",
  };
  // Random documents from the pieces of block and inline syntax.
  const char* pieces[] = {"* ",     "> ",  "    ",  "# ",  "\n",  "\n\n", "a", "*",
                          "_",      "[",   "]",     "(",   ")",   "!",    "`", "<div>",
                          "</div>", "<b>", "&amp;", "---", "1. ", " "};
  unsigned seed = 12345;
  for (int d = 0; d < 300; ++d) {
    std::string doc;
    for (int i = 0; i < 60; ++i) {
      seed = seed * 1103515245u + 12345u;
      doc += pieces[(seed >> 16) % (sizeof pieces / sizeof *pieces)];
    }
    docs.push_back(doc);
  }
  const char* inlinePieces[] = {"*",
                                "**",
                                "_",
                                "[",
                                "]",
                                "](/u)",
                                "![i](/p)",
                                "[r]",
                                "`",
                                "<b>",
                                "&amp;",
                                "  \n",
                                "\n",
                                "x ",
                                "<",
                                ">",
                                "<a@b.c>",
                                "\\",
                                "\n[r]: /d 't'\n"};
  for (int d = 0; d < 100; ++d) {
    std::string doc = "# head *a* ![i](/h)\n";
    for (int i = 0; i < 400; ++i) {
      seed = seed * 1103515245u + 12345u;
      doc += inlinePieces[(seed >> 16) % (sizeof inlinePieces / sizeof *inlinePieces)];
    }
    docs.push_back(doc);
  }
  std::string fallback = "**a";
  for (int i = 0; i < 3000; ++i)
    fallback += "[*";
  docs.push_back(fallback);
  for (const std::string& doc : docs) {
    EXPECT_EQ(tarnwick::Run(doc, {WithNoExtensions()}), renderWholeTree(doc, 0)) << doc;
    EXPECT_EQ(runWithFlags(doc, HTMLOmitImages), renderWholeTree(doc, HTMLOmitImages)) << doc;
  }
}

// A document without reference definitions is written as its blocks are read, quote by quote
// and item by item, and each block is let go once written; a list is written as tight until an
// item shows it is loose, and is then written again. The bytes must be those of the whole-tree
// walk for every way a container can end, nest or turn loose.
TEST(Run, StreamedBlocksEqualTheWholeTree) {
  std::vector<std::string> docs = {
      "* a\n* b\n\n* c\n",           // loose from the second item on
      "* a\n* b\n* c\n\n      d\n",  // loose at the last item, by an indented paragraph
      "* a\n* b\n#h\n* c\n",         // loose by a heading
      "* a\n* b\n\n  c\n",           // a blank line that ends the list, which stays tight
      "1. a\n2. b\n\n3. c\n\n\ntext\n",
      "* a\n  * b\n    * c\n* d\n\n* e\n",
      "> * a\n> * b\n>\n> * c\n> text\n\nafter\n",
      "> > > a\n> > > b\n>\n> c\n\n> d\n",
      "> a\n>\n> # h\n> ***\n>     code\n> <div>\n> x\n> </div>\n>\n> b\n",
      "> a\n\n- x\n\n> b\n- y\n- z\n\n    code\n",
      // Two quotes whose texts, as long as each other, are gathered at the same address: what
      // the first one's HTML-block scan found must not answer for the second.
      "> <div>\n> abcdef\n\nx\n\n> <div>\n> </div>\n\nx\n",
      "* <div>\n  abc\n\nx\n\n* <div>\n  </div>\n\nx\n",
      std::string(17, '>') + " * a\n" + std::string(16, '>') + " b\n\n* c\n",
      "* a\n" + std::string(20, ' ') + "* b\n\n* c\n",
      // Items of many blocks, written as they are read: the last block of an item is left
      // only once it is known whether another follows.
      "* a\n  * b\n  * c\n\n    d\n* e\n",
      "* a\n\n    b\n\n    c\n\n    # h\n* x\n    * y\n",
      "* a\n    * b\n\n        c\n    * d\n\n    e\n",
      "1. a\n    > q\n    > r\n\n    s\n\n    ---\n\n        code\n2. b\n",
      "* a\n    1. b\n    2. c\n* d\n    # e\n",
  };
  const char* pieces[] = {"* ", "> ",  "1. ", "    ",  "  ",     "\n",         "\n\n",
                          "a",  "# h", "---", "<div>", "</div>", "<!-- c -->", "b\n"};
  unsigned seed = 271828;
  for (int d = 0; d < 500; ++d) {
    std::string doc;
    for (int i = 0; i < 80; ++i) {
      seed = seed * 1103515245u + 12345u;
      doc += pieces[(seed >> 16) % (sizeof pieces / sizeof *pieces)];
    }
    docs.push_back(doc);
  }
  for (const std::string& doc : docs)
    EXPECT_EQ(tarnwick::Run(doc, {WithNoExtensions()}), renderWholeTree(doc, 0)) << doc;
}

// Typographic quotes look at the byte before them in the same block. Blocks let go are reused
// at the same addresses: a new block must not take the last byte of one written before.
TEST(Run, TypographicQuotesEqualTheWholeTree) {
  const char* pieces[] = {"a", "\"q\" ", "x\n\n", "- ", "> ", "'", "\n", "b\"\n\n"};
  unsigned seed = 7;
  for (int d = 0; d < 1000; ++d) {
    std::string doc;
    for (int i = 0; i < 400; ++i) {
      seed = seed * 1103515245u + 12345u;
      doc += pieces[(seed >> 16) % (sizeof pieces / sizeof *pieces)];
    }
    ASSERT_EQ(runWithFlags(doc, HTMLTypographic), renderWholeTree(doc, HTMLTypographic)) << doc;
  }
}

// A document that may hold definitions is read twice: once to collect them, with nothing
// written and every block let go as it is read, then to write it as one without definitions.
// The bytes must be those of the whole-tree walk wherever the definitions stand (in quotes,
// in items, in their copied text, too deep for the nesting limit), whichever of two with one
// label comes last, and however the uses spend the budget, also in lists written as tight and
// written again once they turn loose. With footnotes on, the notes' definitions are collected
// too, and definitions in a note's text are known from the list of notes on. The collecting
// pass skips the contents of quotes and items without "]:" and stops past the last "]:": the
// pieces put "]:" where no definition stands, and definitions whose block runs on past it.
TEST(Run, DefinitionsCollectedFirstEqualTheWholeTree) {
  std::vector<std::string> docs = {
      "[a] [b] [A]\n\n[a]: /first\n[A]: /second\n> [b]: /quoted 't'\n",
      "- x\n  [i]: /in-item\n- [i]\n\n> - > [q]: /q\n\n[q] [i]\n",
      std::string(16, '>') + " [deep]: /too-deep\n\n[deep] and [ok]\n\n" + std::string(15, '>') +
          " [ok]: /ok\n",
      "[t] [u]\n\n[t]:\n/t\n'a title\nover lines'\n[u]: /u\n",
      "- a\n- b\n  > c\n  > [q]: /q\n- d\n\n> e\n\n[q] x]: y\n\n- f\n> g\n",
  };
  // Each use takes 200,000 bytes of a budget of 16 times the input: about half of them
  // resolve, and the items read twice must be charged once.
  std::string budget = "[l]: /" + std::string(200000, 'd') + "\n\n";
  for (int i = 0; i < 12; ++i)
    budget += "- [l]\n";
  budget += "\n- [l] [l]\n\n";
  for (int i = 0; i < 12; ++i)
    budget += "[l] ";
  docs.push_back(budget);
  const char* pieces[] = {"* ",
                          "> ",
                          "1. ",
                          "    ",
                          "  ",
                          "\n",
                          "\n\n",
                          "a",
                          "# h",
                          "---",
                          "[a]",
                          "[b][a]",
                          "[B] ",
                          "![a] ",
                          "- ",
                          "[a]: /x\n",
                          "[A]: /y 't'\n",
                          "[b]:\n  /z\n",
                          "<div>",
                          "</div>",
                          "b\n",
                          ">>>>>>>> ",
                          "[^n]",
                          "[^n]: note [c] [^m]\n",
                          "[^m]: [a]\n    [c]: /in-note\n",
                          "x]: y ",
                          "[t]: /t\n'multi\nline'\n",
                          "```\n"};
  unsigned seed = 4242;
  for (int d = 0; d < 1500; ++d) {
    std::string doc;
    for (int i = 0; i < 60; ++i) {
      seed = seed * 1103515245u + 12345u;
      doc += pieces[(seed >> 16) % (sizeof pieces / sizeof *pieces)];
    }
    docs.push_back(doc);
  }
  for (const std::string& doc : docs) {
    EXPECT_EQ(tarnwick::Run(doc, {WithNoExtensions()}), renderWholeTree(doc, 0)) << doc;
    EXPECT_EQ(tarnwick::Run(doc, {WithNoExtensions(), WithExtensions(ExtFootnotes)}),
              renderWholeTree(doc, 0, ExtFootnotes))
        << doc;
    EXPECT_EQ(tarnwick::Run(doc, {WithNoExtensions(), WithExtensions(kDefaultExtensions)}),
              renderWholeTree(doc, 0, kDefaultExtensions))
        << doc;
  }
}

// The collecting pass makes no node for the blocks that hold no definition and takes plain
// lines without the readers' tests, yet it must find exactly the definitions the writing pass
// meets: one right after a paragraph's line (which it ends) and before an underline, in the
// lazy lines of quotes and items, beside fenced and indented code and HTML blocks, below the
// rows of a table and the terms of a definition list, and in footnote definitions, under each
// set of optional features.
TEST(Run, DefinitionsOnlyWhereTheWritingPassMeetsThem) {
  const Extensions every = ExtNoIntraWordEmphasis | ExtTables | ExtFencedCode | ExtBareLinks |
                           ExtStrikethrough | ExtLooseHTMLBlocks | ExtHeadingSpace |
                           ExtNewlineBreaks | ExtWideTabs | ExtFootnotes |
                           ExtBlocksInterruptParagraphs | ExtExplicitHeadingIDs | ExtTitleBlock |
                           ExtAutoHeadingIDs | ExtBackslashBreaks | ExtDefinitionLists;
  std::vector<std::string> docs = {
      "a\n[x]: /b\n\n[x]\n",
      "a\n[x]: /b\n===\n\n[x]\n",
      "[x]: /b\n---\n\n[x]\n",
      "a\n===\n[x]: /b\n[x]\n",
      "> a\n[x]: /b\n\n[x]\n",
      "> a\n\n[x]: /b\n> [x]\n",
      "- a\n[x]: /b\n\n[x]\n",
      "- a\n\n  [x]: /b\n- [x]\n",
      "- a\n  [x]: /b\n- [x]\n",
      "- - -\n[x]: /b\n[x]\n",
      "* * *\n- [x]: /b\n\n[x]\n",
      "    [x]: /b\n\n[x]\n",
      "   [x]: /b\n\n[x]\n",
      "\t[x]: /b\n\n[x]\n",
      "```\n[x]: /b\n```\n[x]\n",
      "~~~\n[x]: /b\n\n[x]\n",
      "<div>\n[x]: /b\n</div>\n\n[x]\n",
      "<!--\n[x]: /b\n-->\n[x]\n",
      "a|b\n-|-\n[x]: /b\n\n[x]\n",
      "a|b\n[x]: /b\n-|-\n[x]\n",
      "| a |\n|---|\n| [x] |\n[x]: /b\n",
      "term\n: [x]: /b\n\n[x]\n",
      "term\n: def\n[x]: /b\n\n[x]\n",
      "[x]\n: def\n\n[x]: /b\n",
      "[^n]: note [x]\n[x]: /b\n\n[^n]\n",
      "[^n]: note\n    [x]: /b\n\n[^n] [x]\n",
      "# [x]: /b\n[x]\n",
      "% t\n[x]: /b\n\n[x]\n",
      "1. a\n[x]: /b\n2. [x]\n",
      "a\r\n[x]: /b\r\n\r\n[x]\n",
  };
  // Random documents from the lines and starts that end paragraphs or lazy lines, with
  // definitions among them.
  const char* pieces[] = {"a\n",     "[x]: /b\n", "[y]: /c 't'\n", "[x] [y]\n", "\n",     "> ",
                          "- ",      "1. ",       "    ",          "  ",        "===\n",  "---\n",
                          "```\n",   "~~~\n",     "a|b\n",         "-|-\n",     ": ",     "term\n",
                          "<div>\n", "</div>\n",  "# h\n",         "\t",        "[^n]: ", "[^n] ",
                          "*",       "_"};
  unsigned seed = 90210;
  for (int d = 0; d < 1500; ++d) {
    std::string doc;
    for (int i = 0; i < 40; ++i) {
      seed = seed * 1103515245u + 12345u;
      doc += pieces[(seed >> 16) % (sizeof pieces / sizeof *pieces)];
    }
    docs.push_back(doc);
  }
  for (const std::string& doc : docs) {
    for (Extensions ext : {Extensions{0}, kDefaultExtensions, every}) {
      ASSERT_EQ(tarnwick::Run(doc, {WithNoExtensions(), WithExtensions(ext)}),
                renderWholeTree(doc, 0, ext))
          << "extensions " << ext << ": " << doc;
    }
  }
}

// The HTML renderer, noting every node it is shown. Nodes let go are reused, so the number of
// distinct nodes shown is about the most that were alive at once.
class NodeCountingRenderer : public HTMLRenderer {
 public:
  NodeCountingRenderer() : HTMLRenderer(HTMLRendererParameters{}) {}
  WalkStatus RenderNode(std::string& w, Node* node, bool entering) override {
    seen.insert(node);
    return HTMLRenderer::RenderNode(w, node, entering);
  }
  std::set<const Node*> seen;
};

// However long a document of many small blocks, and however they are nested in quotes and
// lists, the nodes alive at once stay few; its output is unchanged.
TEST(Run, LongDocumentsHoldFewNodesAtOnce) {
  std::string ladder;
  for (int i = 0; i < 20; ++i)
    ladder += std::string(4 * i, ' ') + "- a\n";
  struct Shape {
    std::string head, repeated;
  };
  const Shape shapes[] = {
      {"", "- a\n"}, {"", "a\n\n"},          {"", "# a\n"},          {"", "> a\n\n"},
      {"", ladder},  {"", "> - a\n"},        {"", "> > a\n"},        {"", "[a](b) "},
      {"", "*a* "},  {"- a\n", "    - a\n"}, {"- a\n", "\n    b\n"},
  };
  for (const auto& [head, shape] : shapes) {
    std::string doc = head;
    while (doc.size() < 40000)
      doc += shape;
    auto counting = std::make_shared<NodeCountingRenderer>();
    const std::string html = tarnwick::Run(doc, {WithNoExtensions(), WithRenderer(counting)});
    EXPECT_LT(counting->seen.size(), 100u) << shape;
    EXPECT_EQ(html, renderWholeTree(doc, 0)) << shape;
  }
}

// The HTML renderer, skipping numbered lists, "+" items and headings: the blocks written as
// they are read must honour a skip as the walk of the whole tree does.
class SkippingRenderer : public HTMLRenderer {
 public:
  SkippingRenderer() : HTMLRenderer(HTMLRendererParameters{}) {}
  WalkStatus RenderNode(std::string& w, Node* node, bool entering) override {
    const bool skip = (node->Type == NodeType::List && (node->ListFlags() & ListOrdered) != 0) ||
                      (node->Type == NodeType::Item && node->BulletChar() == '+') ||
                      node->Type == NodeType::Heading;
    if (entering && skip) return WalkSkip;
    return HTMLRenderer::RenderNode(w, node, entering);
  }
};

TEST(Run, StreamedBlocksHonourSkips) {
  const std::string docs[] = {
      "1. a\n2. b\n\nafter\n",
      "* a\n+ b\n  * c\n\n    d\n* e\n",
      "+ a\n\n    b\n    # h\n* c\n",
      "> 1. a\n>    * b\n> + c\n>\n> # h\n",
      "* a\n    + b\n\n        c\n    1. d\n    # e\n* f\n",
  };
  for (const std::string& doc : docs) {
    auto streamed = std::make_shared<SkippingRenderer>();
    const std::string got = tarnwick::Run(doc, {WithNoExtensions(), WithRenderer(streamed)});
    auto whole = std::make_shared<SkippingRenderer>();
    std::unique_ptr<Markdown> p = New({WithNoExtensions(), WithRenderer(whole)});
    Node* ast = p->Parse(doc);
    std::string want;
    ast->Walk([&](Node* n, bool entering) { return whole->RenderNode(want, n, entering); });
    EXPECT_EQ(got, want) << doc;
  }
}

}  // namespace
}  // namespace tarnwick
