// Footnotes: definitions, references, numbering, the list of notes and its HTML, through both
// ways Run renders (block by block, and a walk of the whole tree).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scourwell/policies.h"
#include "tarnwick/html.h"
#include "tarnwick/parser.h"
#include "tests/tarnwick/both_ways.h"

namespace tarnwick {
namespace {

// Renders Markdown with footnotes switched on and compares the complete HTML, so that numbers,
// ids, links and the closing list are checked together. Most tests call render and build the
// expected page from ref, which writes the mark in the text, and notes, which wraps the list
// items. The others look at a large generated document, the parsed tree, the extension switched
// off, the renderer's parameters and the sanitised output. Tests share only these helpers and no
// state.
std::string render(std::string_view md, const HTMLRendererParameters& params = {}) {
  return RenderBothWays(md, ExtFootnotes, params);
}

// The list of notes for `items` (each "<li ...>...</li>"), as the renderer writes it.
std::string notes(const std::string& items) {
  // The leading newline makes the blank line after the block before it, whose own text already
  // ends in one. Callers supply the separators: a newline after the last item and a blank line
  // between two items.
  return "\n<div class=\"footnotes\">\n\n<hr>\n\n<ol>\n" + items + "</ol>\n\n</div>\n";
}

// n is the note's number, and id is given only for a repeated reference. ref(1, "1:2") is the
// second mark for note 1: its own id becomes fnref:1:2, which keeps ids unique, while the link
// still goes to #fn:1.
std::string ref(int n, const std::string& id = "") {
  const std::string num = std::to_string(n);
  return "<sup class=\"footnote-ref\" id=\"fnref:" + (id.empty() ? num : id) +
         "\"><a href=\"#fn:" + num + "\">" + num + "</a></sup>";
}

// The strings are owned because the expected pages are joined at run time from ref and notes;
// views of those temporaries would dangle.
struct Case {
  const char* name;
  std::string md;
  std::string html;
};

TEST(Footnotes, Syntax) {
  // In the numbering row, a is met first in the text and gets 1 although b is defined first, and
  // the second [^a] becomes 1:2. Marks inside notes go on with the same count: in the row with x
  // and y, note 1 brings in y as 2, and its mention of itself is the second reference to 1. Where
  // nothing refers to a note, the expected page has no list at all.
  const std::vector<Case> cases = {
      {"reference and definition", "a[^1] b\n\n[^1]: note\n",
       "<p>a" + ref(1) + " b</p>\n" + notes("<li id=\"fn:1\"><p>note</p></li>\n")},
      {"numbered by first reference, not by definition", "[^b]: B\n[^a]: A\n\nx[^a] y[^b] z[^a]\n",
       "<p>x" + ref(1) + " y" + ref(2) + " z" + ref(1, "1:2") + "</p>\n" +
           notes("<li id=\"fn:1\"><p>A</p></li>\n\n<li id=\"fn:2\"><p>B</p></li>\n")},
      {"labels match without regard to case", "a[^Note]\n\n[^nOTE]: n\n",
       "<p>a" + ref(1) + "</p>\n" + notes("<li id=\"fn:1\"><p>n</p></li>\n")},
      {"the later of two definitions counts", "a[^1]\n\n[^1]: old\n[^1]: new\n",
       "<p>a" + ref(1) + "</p>\n" + notes("<li id=\"fn:1\"><p>new</p></li>\n")},
      {"undefined reference stays text", "a[^nope] b\n", "<p>a[^nope] b</p>\n"},
      {"unreferenced note is not shown", "[^1]: unused\n\ntext\n", "<p>text</p>\n"},
      // The line is read as a link reference definition instead.
      {"label holding a bracket is no footnote", "a[^x[y]\n\n[^x[y]: n\n", "<p>a[^x[y]</p>\n"},
      {"no reference inside link text", "[a [^1]](/u)\n\n[^1]: n\n",
       "<p><a href=\"/u\">a [^1]</a></p>\n"},
      {"indented lines, blank lines and code",
       "a[^1]\n\n[^1]: one\n    two\n\n    three\n\n        code\n",
       "<p>a" + ref(1) + "</p>\n" +
           notes("<li id=\"fn:1\"><p>one\ntwo</p>\n\n<p>three</p>\n\n<pre><code>code\n"
                 "</code></pre></li>\n")},
      {"text on the line after the label", "a[^1]\n\n[^1]:\n    > quoted\n",
       "<p>a" + ref(1) + "</p>\n" +
           notes("<li id=\"fn:1\">\n<blockquote>\n<p>quoted</p>\n</blockquote>\n</li>\n")},
      {"lazy line continues the note", "a[^1]\n\n[^1]: one\ntwo\n",
       "<p>a" + ref(1) + "</p>\n" + notes("<li id=\"fn:1\"><p>one\ntwo</p></li>\n")},
      {"blank line then unindented text ends the note", "a[^1]\n\n[^1]: one\n\ntwo\n",
       "<p>a" + ref(1) + "</p>\n\n<p>two</p>\n" + notes("<li id=\"fn:1\"><p>one</p></li>\n")},
      {"a link definition ends the note and still serves the text",
       "a[^1] [l]\n\n[^1]: one\n[l]: /u\n",
       "<p>a" + ref(1) + " <a href=\"/u\">l</a></p>\n" +
           notes("<li id=\"fn:1\"><p>one</p></li>\n")},
      {"a heading ends the note", "a[^1]\n\n[^1]: one\n# H\n",
       "<p>a" + ref(1) + "</p>\n\n<h1>H</h1>\n" + notes("<li id=\"fn:1\"><p>one</p></li>\n")},
      {"definition in a quote", "> [^q]: quoted note\n\na[^q]\n",
       "<blockquote></blockquote>\n\n<p>a" + ref(1) + "</p>\n" +
           notes("<li id=\"fn:1\"><p>quoted note</p></li>\n")},
      {"notes referenced from notes follow, numbered as met",
       "a[^x]\n\n[^x]: see [^y] and [^x]\n[^y]: why\n",
       "<p>a" + ref(1) + "</p>\n" +
           notes("<li id=\"fn:1\"><p>see " + ref(2) + " and " + ref(1, "1:2") +
                 "</p></li>\n\n<li id=\"fn:2\"><p>why</p></li>\n")},
      {"empty note", "a[^e]\n\n[^e]:\n",
       "<p>a" + ref(1) + "</p>\n" + notes("<li id=\"fn:1\"></li>\n")},
  };
  for (const Case& c : cases) {
    // Adds the row's name to a failure message.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render(c.md), c.html);
  }
}

// Thousands of notes, defined in the reverse of their references' order and each referring to
// the next: numbered by first reference, listed in number order, the written ones let go.
TEST(Footnotes, ThousandsOfNotes) {
  constexpr int kNotes = 3000;
  std::string md;
  // The text refers to the even notes only, n0 to n2998, which therefore take the numbers 1 to
  // 1500.
  for (int i = 0; i < kNotes; i += 2)
    md += "t[^n" + std::to_string(i) + "]\n";
  // The blank line ends the paragraph before the definitions start.
  md += "\n";
  // Odd notes are reached only through the note before them: n0 brings in n1 as 1501, n2 brings in
  // n3 as 1502. The last, n2999, names n3000, which has no definition and so adds no item.
  for (int i = kNotes - 1; i >= 0; --i)
    md += "[^n" + std::to_string(i) + "]: note " + std::to_string(i) + " [^n" +
          std::to_string(i + 1) + "]\n";
  const std::string html = render(md);
  std::size_t items = 0;
  // Counts the items by their opening tag. The marks in the text contain "fnref:" and "#fn:", so
  // they do not match.
  for (std::size_t at = html.find("<li id=\"fn:"); at != std::string::npos;
       at = html.find("<li id=\"fn:", at + 1))
    ++items;
  EXPECT_EQ(items, static_cast<std::size_t>(kNotes));
  // Note n2 is the second referenced from the text; n1, referenced only from note n0, follows
  // the 1500 the text references.
  EXPECT_NE(html.find("<li id=\"fn:2\"><p>note 2 "), std::string::npos);
  // The space after the 1 keeps "note 1" from also matching "note 10" or "note 1000".
  EXPECT_NE(html.find("<li id=\"fn:1501\"><p>note 1 "), std::string::npos);
}

TEST(Footnotes, OffTheDefinitionIsALinkReference) {
  // Calls Run directly because render would switch the extension on. The label is then "^1", caret
  // included, and the caret shows in the link text.
  EXPECT_EQ(tarnwick::Run("[^1]\n\n[^1]: /u\n", {WithNoExtensions()}),
            "<p><a href=\"/u\">^1</a></p>\n");
}

TEST(Footnotes, TheTreeHoldsTheNotes) {
  std::unique_ptr<Markdown> p = New({WithNoExtensions(), WithExtensions(ExtFootnotes)});
  Node* doc = p->Parse("a[^Lbl]\n\n[^lbl]: n\n");
  // The paragraph holds the text "a" and then the reference, hence the last child. This local
  // hides the function ref for the rest of the test.
  Node* ref = doc->FirstChild->LastChild;
  ASSERT_EQ(ref->Type, NodeType::Link);
  EXPECT_EQ(ref->NoteID(), 1);
  // The reference keeps the label as the text spells it, "Lbl", while the list item below carries
  // "lbl".
  EXPECT_EQ(ref->Destination(), "Lbl");
  // The visible number is not a text node; the tree has it only as NoteID.
  EXPECT_EQ(ref->FirstChild, nullptr);
  Node* list = doc->LastChild;
  ASSERT_EQ(list->Type, NodeType::List);
  EXPECT_TRUE(list->IsFootnotesList());
  // A loose list keeps the <p> tags around a note's paragraph, as the expected pages above have
  // them.
  EXPECT_FALSE(list->Tight());
  EXPECT_EQ(list->FirstChild->RefLink(), "lbl");
  EXPECT_EQ(list->FirstChild->FirstChild->Type, NodeType::Paragraph);
}

TEST(Footnotes, RendererParameters) {
  HTMLRendererParameters params;
  params.Flags = HTMLFootnoteBackLinks;
  // The default return link sits in the note's last paragraph, or after its last block.
  EXPECT_EQ(render("a[^1][^2]\n\n[^1]: n\n[^2]: m\n\n        code\n", params),
            "<p>a" + ref(1) + ref(2) + "</p>\n" +
                notes("<li id=\"fn:1\"><p>n <a href=\"#fnref:1\" class=\"footnote-return\">"
                      "<sup>[return]</sup></a></p></li>\n\n"
                      "<li id=\"fn:2\"><p>m</p>\n\n<pre><code>code\n</code></pre> "
                      "<a href=\"#fnref:2\" class=\"footnote-return\"><sup>[return]</sup></a>"
                      "</li>\n"));
  // The quote mark shows that the prefix is escaped in every id and href it enters. The back-link
  // flag set above still applies, since the same params are used again.
  params.FootnoteAnchorPrefix = "doc\"1-";
  // Unlike the prefix, this is written as markup: the character reference comes out unchanged and
  // replaces the default <sup>[return]</sup>.
  params.FootnoteReturnLinkContents = "&#8617;";
  EXPECT_EQ(render("a[^1]\n\n[^1]: n\n", params),
            "<p>a<sup class=\"footnote-ref\" id=\"doc&quot;1-fnref:1\"><a "
            "href=\"#doc&quot;1-fn:1\">1</a></sup></p>\n" +
                notes("<li id=\"doc&quot;1-fn:1\"><p>n <a href=\"#doc&quot;1-fnref:1\" "
                      "class=\"footnote-return\">&#8617;</a></p></li>\n"));
}

// The UGC policy keeps the superscript, the ids and the links to them (with rel="nofollow"),
// and drops the classes.
TEST(Footnotes, WhatTheUGCPolicyKeeps) {
  HTMLRendererParameters params;
  // Back links are switched on so that the return link passes through the policy too.
  params.Flags = HTMLFootnoteBackLinks;
  // The expected page is written out in full because ref and notes would put in the classes that
  // the policy removes.
  EXPECT_EQ(scourwell::UGCPolicy().SanitizeBytes(render("a[^1]\n\n[^1]: n\n", params)),
            "<p>a<sup id=\"fnref:1\"><a href=\"#fn:1\" rel=\"nofollow\">1</a></sup></p>\n\n"
            "<div>\n\n<hr>\n\n<ol>\n<li id=\"fn:1\"><p>n <a href=\"#fnref:1\" "
            "rel=\"nofollow\"><sup>[return]</sup></a></p></li>\n</ol>\n\n</div>\n");
}

}  // namespace
}  // namespace tarnwick
