// Strict UTF-8 decoding against the table of well-formed byte sequences in the Unicode
// standard (a lead byte and the range its second byte must fall in), for every pair of first
// and second bytes, and a round trip of every scalar value.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bytewise/utf8.h"

namespace {

using bytewise::DecodeFirstUtf8;
using bytewise::DecodeLastUtf8;

struct WellFormed {
  unsigned lead_lo, lead_hi;      // lead bytes of the row
  unsigned second_lo, second_hi;  // the range of the second byte
  std::size_t length;
};

// Rows of the Unicode standard's table; every later byte is 80..BF.
constexpr WellFormed kTable[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

std::size_t tableLength(unsigned lead, unsigned second) {
  for (const WellFormed& row : kTable) {
    if (lead >= row.lead_lo && lead <= row.lead_hi)
      return second >= row.second_lo && second <= row.second_hi ? row.length : 0;
  }
  return 0;
}

std::string encode(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  if (c >= 0x80) s += static_cast<char>(0x80 | (c & 0x3F));
  return s;
}

TEST(BytewiseUtf8, FirstTwoBytesDecideAsTheUnicodeTableDoes) {
  for (unsigned lead = 0x80; lead < 0x100; ++lead) {
    for (unsigned second = 0; second < 0x100; ++second) {
      // Valid continuation bytes after the second, so that only the first two decide.
      const std::string s = {static_cast<char>(lead), static_cast<char>(second), '\x80', '\x80'};
      const std::size_t want = tableLength(lead, second);
      EXPECT_EQ(DecodeFirstUtf8(s).length, want) << std::hex << lead << " " << second;
      // Cut one byte short, no sequence is complete.
      if (want > 0) {
        EXPECT_EQ(DecodeFirstUtf8(std::string_view(s).substr(0, want - 1)).length, 0u);
      }
    }
  }
}

TEST(BytewiseUtf8, EveryScalarValueRoundTripsFromEitherEnd) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string s = encode(c);
    const auto first = DecodeFirstUtf8(s + "\x80");
    const auto last = DecodeLastUtf8("a" + s);
    if (first.code_point != c || first.length != s.size() || last.code_point != c ||
        last.length != s.size()) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

TEST(BytewiseUtf8, BrokenSequencesAtEitherEnd) {
  struct Case {
    std::string_view s;
    std::size_t first, last;  // lengths decoded at the front and at the back
  };
  const Case cases[] = {
      {"", 0, 0},
      {"a\xC3", 1, 0},         // truncated at the end
      {"\x80!", 0, 1},         // a stray continuation at the front
      {"\xC3\xA9\xA9", 2, 0},  // one continuation too many
      {"\xF0\x9F\x98\x80\x80", 4, 0},
      {"\xE2\x82", 0, 0},
      {"\xED\xA0\x80", 0, 0},  // a surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeFirstUtf8(c.s).length, c.first) << testing::PrintToString(c.s);
    EXPECT_EQ(DecodeLastUtf8(c.s).length, c.last) << testing::PrintToString(c.s);
  }
}

}  // namespace
