// Definition lists: terms, definitions with and without paragraphs, what ends a list, nesting, and
// what the UGC policy keeps of their markup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scourwell/policies.h"
#include "tarnwick/html.h"
#include "tests/tarnwick/both_ways.h"

namespace tarnwick {
namespace {

// Each expected string in this file is checked against both renderings: a disagreement between
// them fails inside RenderBothWays, and the streamed text is what comes back for the caller's own
// comparison.
std::string render(std::string_view md) {
  return RenderBothWays(md, ExtDefinitionLists);
}

struct Case {
  const char* name;
  std::string md;
  std::string html;
};

// Blank lines decide where paragraphs appear. One between definitions affects only the later one:
// in "T\n: a\n\n: b\n: c\n" just b gets a <p>. One inside a definition affects all of it: "T\n:
// a\n\n    b\n" puts both a and b in <p>. One before a new term, as before Orange, adds none.
TEST(DefinitionLists, Syntax) {
  const std::vector<Case> cases = {
      {"terms with one or more definitions", "Apple\n: A fruit\n: A company\n\nOrange\n:\tCitrus\n",
       "<dl>\n<dt>Apple</dt>\n<dd>A fruit</dd>\n<dd>A company</dd>\n<dt>Orange</dt>\n"
       "<dd>Citrus</dd>\n</dl>\n"},
      {"the lines before the term stay a paragraph", "para\n  Term  \n: def\n",
       "<p>para</p>\n\n<dl>\n<dt>Term</dt>\n<dd>def</dd>\n</dl>\n"},
      {"inline markup in terms and definitions", "*T*\n: `c` and [l](/u)\n",
       "<dl>\n<dt><em>T</em></dt>\n<dd><code>c</code> and <a href=\"/u\">l</a></dd>\n</dl>\n"},
      {"lazy and indented lines continue a definition", "T\n: one\ntwo\n    three\n",
       "<dl>\n<dt>T</dt>\n<dd>one\ntwo\nthree</dd>\n</dl>\n"},
      {"a definition after a blank line is written in paragraphs", "T\n: a\n\n: b\n: c\n",
       "<dl>\n<dt>T</dt>\n<dd>a</dd>\n<dd><p>b</p></dd>\n<dd>c</dd>\n</dl>\n"},
      {"blank line then indented text is a second paragraph", "T\n: a\n\n    b\n\nafter\n",
       "<dl>\n<dt>T</dt>\n<dd><p>a</p>\n\n<p>b</p></dd>\n</dl>\n\n<p>after</p>\n"},
      {"blank line then text that is no term ends the list", "T\n: a\n\nafter\n",
       "<dl>\n<dt>T</dt>\n<dd>a</dd>\n</dl>\n\n<p>after</p>\n"},
      {"a heading after a definition ends the list", "T\n: a\n# H\n",
       "<dl>\n<dt>T</dt>\n<dd>a</dd>\n</dl>\n\n<h1>H</h1>\n"},
      {"a list after a blank line is no term", "T\n: a\n\n* b\n: c\n",
       "<dl>\n<dt>T</dt>\n<dd>a</dd>\n</dl>\n\n<ul>\n<li>b</li>\n<li>c</li>\n</ul>\n"},
      {"blocks in a definition", "T\n: * x\n  * y\n",
       "<dl>\n<dt>T</dt>\n<dd>\n<ul>\n<li>x</li>\n<li>y</li>\n</ul></dd>\n</dl>\n"},
      {"nested definition list", "T\n: a\n    U\n    : b\n",
       "<dl>\n<dt>T</dt>\n<dd>a\n<dl>\n<dt>U</dt>\n<dd>b</dd>\n</dl></dd>\n</dl>\n"},
      {"a marker with no term before it is text", ": alone\n", "<p>: alone</p>\n"},
      {"a marker needs a space or tab after it", "T\n:x\n", "<p>T\n:x</p>\n"},
      {"an indented marker is no definition", "T\n : x\n", "<p>T\n : x</p>\n"},
      {"inside a quote", "> T\n> : d\n",
       "<blockquote>\n<dl>\n<dt>T</dt>\n<dd>d</dd>\n</dl>\n</blockquote>\n"},
  };
  for (const Case& c : cases) {
    // The trace lasts for one pass of the loop, so it names the case for a mismatch reported here
    // or inside RenderBothWays.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render(c.md), c.html);
  }
}

TEST(DefinitionLists, OffAMarkerLineIsText) {
  // The qualifier is needed because testing::Test has a member named Run, which an unqualified
  // call in a test body would find first.
  EXPECT_EQ(tarnwick::Run("T\n: d\n", {WithNoExtensions()}), "<p>T\n: d</p>\n");
}

// The nesting limit holds: each definition nests one level deeper, and past the limit the text
// is dropped, as any block's is.
TEST(DefinitionLists, DeepNestingStopsAtTheLimit) {
  std::string md;
  std::string indent;
  for (int i = 0; i < 40; ++i) {
    md += indent + "T" + std::to_string(i) + "\n" + indent + ": d\n";
    // Four more spaces put the next term inside the definition just written: T0 starts at column
    // 0, T1 at 4, T2 at 8.
    indent += "    ";
  }
  const std::string html = render(md);
  // The two checks bracket the limit without fixing its exact depth. The closing tag in the search
  // keeps a shorter number from matching a longer one, as T2 would match T20.
  EXPECT_NE(html.find("<dt>T6</dt>"), std::string::npos);
  EXPECT_EQ(html.find("<dt>T20</dt>"), std::string::npos);
}

TEST(DefinitionLists, WhatTheUGCPolicyKeeps) {
  // The input yields a plain definition and one in a paragraph, and the policy must pass both
  // unchanged.
  EXPECT_EQ(scourwell::UGCPolicy().SanitizeBytes(render("T\n: d\n\n: e\n")),
            "<dl>\n<dt>T</dt>\n<dd>d</dd>\n<dd><p>e</p></dd>\n</dl>\n");
}

}  // namespace
}  // namespace tarnwick
