// The tools' quoting in both styles: what each escapes, and what passes unchanged.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tools/quote.h"

namespace {

using namespace std::string_literals;

struct Case {
  std::string in;
  std::string tree;  // kTreeText
  std::string json;  // kJsonString
};

TEST(ToolsQuote, EachStyleEscapesItsQuoteControlsAndBytesThatAreNotUtf8) {
  const Case cases[] = {
      {"", "''", R"("")"},
      {"plain text", "'plain text'", R"("plain text")"},
      {R"(it's "x" \ y)", R"('it\'s "x" \\ y')", R"("it's \"x\" \\ y")"},
      {"\n\t\r", R"('\n\t\r')", R"("\n\t\r")"},
      {"\0\x01\x1f\x7f"s, R"('\x00\x01\x1f\x7f')", R"("\u0000\u0001\u001f\u007f")"},
      {"\u00e9\u20ac\U0001F600", "'\u00e9\u20ac\U0001F600'", "\"\u00e9\u20ac\U0001F600\""},
      // A stray continuation, a truncated sequence, an overlong form, a surrogate.
      {"\x80 \xc3 \xc0\xaf \xed\xa0\x80", "'\x80 \xc3 \xc0\xaf \xed\xa0\x80'",
       R"("\u0080 \u00c3 \u00c0\u00af \u00ed\u00a0\u0080")"},
  };
  for (const Case& c : cases) {
    std::string tree, json;
    tools::AppendQuoted(tree, c.in, tools::kTreeText);
    tools::AppendQuoted(json, c.in, tools::kJsonString);
    EXPECT_EQ(tree, c.tree) << testing::PrintToString(c.in);
    EXPECT_EQ(json, c.json) << testing::PrintToString(c.in);
  }
}

}  // namespace
