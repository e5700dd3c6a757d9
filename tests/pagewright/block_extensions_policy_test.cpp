// What the user-generated-content policy keeps of the markup the optional block syntax writes:
// the language class of fenced code goes (class is allowed nowhere), heading ids stay when they
// hold an ASCII letter, digit or one of ":-_.", table cells keep their alignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scourwell/policies.h"
#include "tarnwick/html.h"

namespace {

std::string sanitised(std::string_view md, tarnwick::HTMLRendererParameters params = {}) {
  using namespace tarnwick;
  const Extensions all = ExtFencedCode | ExtTables | ExtHeadingSpace | ExtExplicitHeadingIDs |
                         ExtAutoHeadingIDs | ExtLooseHTMLBlocks | ExtBlocksInterruptParagraphs;
  const std::string fragment = Run(md, {WithNoExtensions(), WithExtensions(all),
                                        WithRenderer(NewHTMLRenderer(std::move(params)))});
  return scourwell::UGCPolicy().SanitizeBytes(fragment);
}

TEST(BlockExtensionsPolicy, WhatThePageKeeps) {
  struct {
    const char* name;
    std::string input;
    std::string page;
  } cases[] = {
      {"the language class goes", "```go\nx\n```\n", "<pre><code>x\n</code></pre>\n"},
      {"a quote in the info string cannot open an attribute", "```\"><script>alert(1)\nx\n```\n",
       "<pre><code>x\n</code></pre>\n"},
      {"explicit and made ids stay", "# A {#intro}\n## Hello World\n",
       "<h1 id=\"intro\">A</h1>\n\n<h2 id=\"hello-world\">Hello World</h2>\n"},
      {"an id of other scripts alone goes", "# 日本\n", "<h1>日本</h1>\n"},
      {"alignment stays", "a|b\n:-|-:\n1|2\n",
       "<table>\n<thead>\n<tr>\n<th align=\"left\">a</th>\n<th align=\"right\">b</th>\n</tr>\n"
       "</thead>\n<tbody>\n<tr>\n<td align=\"left\">1</td>\n<td align=\"right\">2</td>\n</tr>\n"
       "</tbody>\n</table>\n"},
      {"a lax HTML block is sanitised as any other", "<div>\n<script>x</script>\n</div>\nt\n",
       "<div>\n\n</div>\n\n<p>t</p>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sanitised(c.input), c.page);
  }
}

// A prefix keeps made ids apart from the page's own: it goes through the policy with the id.
TEST(BlockExtensionsPolicy, HeadingIDPrefixStays) {
  tarnwick::HTMLRendererParameters params;
  params.HeadingIDPrefix = "user-content-";
  EXPECT_EQ(sanitised("# 日本\n", params), "<h1 id=\"user-content-日本\">日本</h1>\n");
}

}  // namespace
