// The quoting in each style: what each escapes, and what passes unchanged.
#include "bytewise/quote.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

// An input and its whole expected output in each style, enclosing quotes included. The members are
// std::string rather than C strings because one input begins with a NUL byte, which would end a C
// string at once.
struct Case {
  std::string in;
  std::string tree;   // kTreeText
  std::string json;   // kJsonString
  std::string debug;  // kDebugString
};

TEST(Quote, EachStyleEscapesItsQuoteControlsAndBytesBeyondASCIIAsItSays) {
  const Case cases[] = {
      {"", "''", R"("")", R"("")"},
      {"plain text", "'plain text'", R"("plain text")", R"("plain text")"},
      {R"(it's "x" \ y)", R"('it\'s "x" \\ y')", R"("it's \"x\" \\ y")", R"("it's \"x\" \\ y")"},
      {"\n\t\r", R"('\n\t\r')", R"("\n\t\r")", R"("\n\t\r")"},
      {"\a\b\f\v", R"('\x07\x08\x0c\x0b')", R"("\u0007\u0008\u000c\u000b")", R"("\a\b\f\v")"},
      {"\0\x01\x1f\x7f"s, R"('\x00\x01\x1f\x7f')", R"("\u0000\u0001\u001f\u007f")",
       R"("\x00\x01\x1f\x7f")"},
      {"\u00e9\u20ac\U0001F600", "'\u00e9\u20ac\U0001F600'", "\"\u00e9\u20ac\U0001F600\"",
       R"("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80")"},
      // A stray continuation, a truncated sequence, an overlong form, a surrogate.
      {"\x80 \xc3 \xc0\xaf \xed\xa0\x80", "'\x80 \xc3 \xc0\xaf \xed\xa0\x80'",
       R"("\u0080 \u00c3 \u00c0\u00af \u00ed\u00a0\u0080")",
       R"("\x80 \xc3 \xc0\xaf \xed\xa0\x80")"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that each case starts from empty strings.
    std::string tree, json, debug;
    bytewise::AppendQuoted(tree, c.in, bytewise::kTreeText);
    bytewise::AppendQuoted(json, c.in, bytewise::kJsonString);
    bytewise::AppendQuoted(debug, c.in, bytewise::kDebugString);
    // PrintToString escapes control bytes, which keeps the failing input readable.
    EXPECT_EQ(tree, c.tree) << testing::PrintToString(c.in);
    EXPECT_EQ(json, c.json) << testing::PrintToString(c.in);
    EXPECT_EQ(debug, c.debug) << testing::PrintToString(c.in);
  }
}

}  // namespace
