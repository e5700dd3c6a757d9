// Lower-casing, the White_Space property and trimming, with invalid UTF-8 passed through.
#include <gtest/gtest.h>

#include <utf8proc.h>
#include <string>
#include <vector>

#include "unitext/unitext.h"

namespace {

using namespace std::string_literals;
using unitext::IsSpace;
using unitext::ToLower;
using unitext::TrimSpace;

std::string Utf8(char32_t c) {
  utf8proc_uint8_t buf[4];
  const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
  return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

struct Case {
  std::string input;
  std::string expected;
};

TEST(UnitextToLower, SimpleMappingPerCodePoint) {
  const std::vector<Case> cases = {
      {"", ""},
      {"HeLLo, World [1-2]@`Z", "hello, world [1-2]@`z"},
      {"ÀÉÎÕÜÞ", "àéîõüþ"},
      {"ΑΒΓ ΣΑΣ", "αβγ σασ"},  // simple mapping: no final-sigma rule
      {"İ", "i"},              // two bytes to one
      {"Ⱥ", "ⱥ"},              // two bytes to three
      {"Ω", "ω"},              // U+2126 OHM SIGN, three bytes to two
      {"K", "k"},              // U+212A KELVIN SIGN
      {"ẞ ß", "ß ß"},
      {"ǅ", "ǆ"},  // title case maps too
      {"ＡＢＣ", "ａｂｃ"},
      {"\U00010400", "\U00010428"},
      {"a\0B"s, "a\0b"s},
      {"日本語", "日本語"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ToLower(c.input), c.expected);
  }
}

TEST(UnitextToLower, InvalidBytesPassUnchanged) {
  // Letters after a hex escape are past "F", so that they end the escape.
  const std::vector<Case> cases = {
      {"A\xC0\xAF-Z", "a\xC0\xAF-z"},                            // overlong "/"
      {"\xC1\x81", "\xC1\x81"},                                  // overlong "A" stays
      {"\xE0\x81\x81", "\xE0\x81\x81"},                          // three-byte overlong "A"
      {"\xF0\x80\x81\x81", "\xF0\x80\x81\x81"},                  // four-byte overlong "A"
      {"\xE0\x9F\x80", "\xE0\x9F\x80"},                          // overlong U+07C0
      {"\xED\xA0\x80\xED\xBF\xBF", "\xED\xA0\x80\xED\xBF\xBF"},  // surrogates
      {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},                  // past U+10FFFF
      {"\xF5\x80\x80\x80\xFF\xFE", "\xF5\x80\x80\x80\xFF\xFE"},
      {"\x80\xBF\u00C1", "\x80\xBF\u00E1"},  // stray continuations, then valid text
      {"\xC3", "\xC3"},                      // truncated at the end
      {"\xE2\x82\u00C1", "\xE2\x82\u00E1"},  // truncated before valid text
      {"\xC3Z", "\xC3z"},                    // broken by ASCII
      {"\xF0\x90\x90\u00C0", "\xF0\x90\x90\u00E0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(ToLower(c.input), c.expected);
  }
}

TEST(UnitextToLower, MegabytesOfOneByte) {
  constexpr std::size_t kSize = 1 << 20;
  EXPECT_EQ(ToLower(std::string(kSize, 'A')), std::string(kSize, 'a'));
  EXPECT_EQ(ToLower(std::string(kSize, '\xC3')), std::string(kSize, '\xC3'));
  EXPECT_EQ(ToLower(std::string(kSize, '\x80')), std::string(kSize, '\x80'));
}

// White_Space is exactly the space separators (Zs), the line and paragraph separators and
// the controls 0x09-0x0D and 0x85.
bool WhiteSpaceFromCategory(char32_t c) {
  const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return cat == UTF8PROC_CATEGORY_ZS || cat == UTF8PROC_CATEGORY_ZL ||
         cat == UTF8PROC_CATEGORY_ZP || (c >= 0x09 && c <= 0x0D) || c == 0x85;
}

TEST(UnitextIsSpace, MatchesTheWhiteSpacePropertyForEveryCodePoint) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (IsSpace(c) != WhiteSpaceFromCategory(c)) ADD_FAILURE() << "U+" << std::hex << +c;
  }
}

TEST(UnitextIsSpace, NearMisses) {
  // Separators by other standards' lights that Unicode does not count as white space.
  for (char32_t c :
       {0x1Cu, 0x1Du, 0x1Eu, 0x1Fu, 0x180Eu, 0x200Bu, 0x2060u, 0xFEFFu, 0x110000u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(IsSpace(c)) << std::hex << +c;
  }
}

TEST(UnitextTrimSpace, BothEnds) {
  const std::vector<Case> cases = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {" \t a b \r\n", "a b"},
      {"\u00A0\u3000x y\u2029\u0085\u1680", "x y"},
      {"\u200Bx\uFEFF", "\u200Bx\uFEFF"},
      {"\x1Fx\x1C", "\x1Fx\x1C"},
      {"key\n", "key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(TrimSpace(c.input), c.expected);
  }
}

TEST(UnitextTrimSpace, InvalidBytesStopTheTrim) {
  const std::vector<Case> cases = {
      {" \xC0\xA0 x ", "\xC0\xA0 x"},  // overlong space is not a space
      {" x \xE3\x80", "x \xE3\x80"},   // truncated U+3000
      {"a\xE3\x80\x80", "a"},          // the whole U+3000
      {"\x80 ", "\x80"},               // stray continuation
      {" \xE2\x80\xA8\x80", "\x80"},   // U+2028, then a stray continuation
      {"\x80\x80\x80\x80\x80 ", "\x80\x80\x80\x80\x80"},
      {"\xED\xA0\x80 x", "\xED\xA0\x80 x"},  // surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(TrimSpace(c.input), c.expected);
  }
}

TEST(UnitextTrimSpace, ReturnsAViewOfTheInput) {
  const std::string s = "\u3000 key \u3000";
  const std::string_view t = TrimSpace(s);
  EXPECT_EQ(t, "key");
  EXPECT_EQ(t.data(), s.data() + 4);
}

// Every scalar value, at both ends: it is trimmed exactly when it is white space, so each one
// decodes forward and backward as one code point.
TEST(UnitextTrimSpace, EveryCodePointAtBothEnds) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string u = Utf8(c);
    const std::string s = u + "x" + u;
    const std::string_view want = IsSpace(c) ? std::string_view("x") : std::string_view(s);
    if (TrimSpace(s) != want) ADD_FAILURE() << "U+" << std::hex << +c;
  }
}

}  // namespace
