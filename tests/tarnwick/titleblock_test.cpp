// The title block: the "%" lines at the start of a document as one title heading, and what the
// UGC policy keeps of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scourwell/policies.h"
#include "tarnwick/html.h"
#include "tarnwick/parser.h"
#include "tests/tarnwick/both_ways.h"

namespace tarnwick {
namespace {

std::string render(std::string_view md) {
  return RenderBothWays(md, ExtTitleBlock);
}

TEST(TitleBlock, Syntax) {
  struct Case {
    const char* name;
    std::string md;
    std::string html;
  };
  const std::vector<Case> cases = {
      {"title lines join into one heading", "% The *Title*\n%  Author\n% 2027\n\nText\n",
       "<h1 class=\"title\">The <em>Title</em>\nAuthor\n2027</h1>\n\n<p>Text</p>\n"},
      {"alone, without a line feed", "% Only", "<h1 class=\"title\">Only</h1>\n"},
      {"the block ends at the first other line", "% T\n# H\n",
       "<h1 class=\"title\">T</h1>\n\n<h1>H</h1>\n"},
      {"\"%\" alone makes no heading", "%\n\nx\n", "<p>x</p>\n"},
      {"only at the start of the document", "x\n% not\n", "<p>x\n% not</p>\n"},
      {"not after a blank line", "\n% not\n", "<p>% not</p>\n"},
      {"not inside a quote", "> % not\n", "<blockquote>\n<p>% not</p>\n</blockquote>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render(c.md), c.html);
  }
}

TEST(TitleBlock, OffAPercentLineIsText) {
  EXPECT_EQ(tarnwick::Run("% T\n", {WithNoExtensions()}), "<p>% T</p>\n");
}

TEST(TitleBlock, TheTreeMarksTheHeading) {
  std::unique_ptr<Markdown> p = New({WithNoExtensions(), WithExtensions(ExtTitleBlock)});
  Node* h = p->Parse("% T\n\n# H\n")->FirstChild;
  EXPECT_TRUE(h->IsTitleblock());
  EXPECT_EQ(h->Level(), 1);
  EXPECT_FALSE(h->Next->IsTitleblock());
}

// The policy allows class nowhere: the title is an ordinary h1 on the page.
TEST(TitleBlock, WhatTheUGCPolicyKeeps) {
  EXPECT_EQ(scourwell::UGCPolicy().SanitizeBytes(render("% T\n")), "<h1>T</h1>\n");
}

}  // namespace
}  // namespace tarnwick
