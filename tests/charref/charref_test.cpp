// Decoding rules: numeric references and their replacements, longest-match of legacy names,
// the attribute-value exception, the DecodeOne contract, and linear time on long runs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "charref/charref.h"

namespace {

using charref::Decode;
using charref::DecodeAppend;
using charref::DecodeOne;
using charref::Mode;

// One input with the output each mode must give. Where text and attribute differ, the row shows a
// reference that Attribute mode leaves as written.
struct Case {
  std::string input;
  std::string text;       // decoded as text content
  std::string attribute;  // decoded as an attribute value
};

// Decodes every input in both modes, so a row cannot check one mode and forget the other. The
// trace puts the input into the failure message, since the loop shares its assertion lines between
// all rows.
void ExpectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Decode(c.input, Mode::Text), c.text);
    EXPECT_EQ(Decode(c.input, Mode::Attribute), c.attribute);
  }
}

// Numeric references decode the same in both modes.
void ExpectNumeric(const std::vector<std::pair<std::string, std::string>>& cases) {
  std::vector<Case> both;
  for (const auto& [in, out] : cases)
    both.push_back({in, out, out});
  ExpectCases(both);
}

// The semicolon is optional, and exactly one is consumed: "&#x41;;" leaves the second. Digits end
// at the first byte outside the base, so "&#65a" gives "Aa" while "&#xaB;" takes both letters. A
// thousand leading zeros must not count as overflow or hit a length limit.
TEST(CharrefNumeric, DecimalAndHexWithAndWithoutSemicolon) {
  ExpectNumeric({
      {"&#65;", "A"},
      {"&#65", "A"},
      {"&#65a", "Aa"},
      {"&#x41;", "A"},
      {"&#X41;", "A"},
      {"&#x41", "A"},
      {"&#x41g", "Ag"},
      {"&#xaB;", "\u00AB"},
      {"&#39;", "'"},
      {"&#x41;;", "A;"},
      {"&#000000065;", "A"},
      {"&#x" + std::string(1000, '0') + "41;", "A"},
      {"&#x20AC;", "\u20AC"},
      {"&#x1F600;", "\U0001F600"},
      {"a&#98;c&#x64;e", "abcde"},
  });
}

// The rows sit on both sides of each limit: 55295 is 0xD7FF, the last value before the surrogates,
// and 1114111 is 0x10FFFF, the last code point. 4294967361 is 2^32 + 65 and 18446744073709551681
// is 2^64 + 65, so a wrapped accumulator would yield "A" for them.
TEST(CharrefNumeric, ReplacementsAndWindows1252) {
  ExpectNumeric({
      {"&#0;", "\uFFFD"},
      {"&#x0000;", "\uFFFD"},
      {"&#xD800;", "\uFFFD"},
      {"&#xDBFF;", "\uFFFD"},
      {"&#xDFFF;", "\uFFFD"},
      {"&#55295;", "\uD7FF"},
      {"&#xE000;", "\uE000"},
      {"&#x10FFFF;", "\U0010FFFF"},
      {"&#1114111;", "\U0010FFFF"},
      {"&#x110000;", "\uFFFD"},
      {"&#1114112;", "\uFFFD"},
      // Values that wrap a 32-bit or 64-bit accumulator round to "A" or NUL when unguarded.
      {"&#4294967361;", "\uFFFD"},
      {"&#x100000041;", "\uFFFD"},
      {"&#x10000000000000041;", "\uFFFD"},
      {"&#18446744073709551681;", "\uFFFD"},
      {"&#" + std::string(5000, '9') + ";x", "\uFFFDx"},
      // Controls and noncharacters are kept; only 0x80-0x9F is remapped.
      {"&#1;", "\x01"},
      {"&#13;", "\r"},
      {"&#x7F;", "\x7F"},
      {"&#xFFFF;", "\uFFFF"},
      {"&#128;", "\u20AC"},
      {"&#x80;", "\u20AC"},
      {"&#x81;", "\u0081"},
      {"&#x8D;", "\u008D"},
      {"&#x92;", "\u2019"},
      {"&#x9F;", "\u0178"},
      {"&#xA0;", "\u00A0"},
  });
}

// Without a digit the input comes back whole, including the "#", the "x" and any semicolon.
TEST(CharrefNumeric, NoDigitsIsNoReference) {
  ExpectNumeric({
      {"&#", "&#"},
      {"&#;", "&#;"},
      {"&#x", "&#x"},
      {"&#x;", "&#x;"},
      {"&#X;", "&#X;"},
      {"&#xg;", "&#xg;"},
      {"&#a;", "&#a;"},
      {"&# 65;", "&# 65;"},
      {"&#-1;", "&#-1;"},
  });
}

TEST(CharrefNamed, LongestMatchAndAttributeException) {
  // A run longer than any name, after a legacy name.
  std::string long_run(40, 'a');
  // Gives "&not", forty letters and ";". Text mode must fall back to the legacy name at the front,
  // hence substr(4) in the expected text below.
  long_run.insert(0, "&not").append(";");
  // In an attribute, a name matched without its semicolon stays as written when "=", a letter or a
  // digit follows: "&copy=2" is kept, but "&copy#" decodes. "&notin;" takes the longer name, while
  // "&notin" falls back to "&not" in text. Decoded output is not scanned again, so "&amp;amp;"
  // gives "&amp;".
  ExpectCases({
      {"&amp;", "&", "&"},
      {"&copy", "\u00A9", "\u00A9"},
      {"&copy;", "\u00A9", "\u00A9"},
      {"&copy ", "\u00A9 ", "\u00A9 "},
      {"&copy#", "\u00A9#", "\u00A9#"},
      {"&copy;=2", "\u00A9=2", "\u00A9=2"},
      {"?x=1&copy=2", "?x=1\u00A9=2", "?x=1&copy=2"},
      {"a?b=1&amp;c=2", "a?b=1&c=2", "a?b=1&c=2"},
      {"/p?a=1&ampb=2", "/p?a=1&b=2", "/p?a=1&ampb=2"},
      {"&notit;", "\u00ACit;", "&notit;"},
      {"&notin;", "\u2209", "\u2209"},
      {"&notin", "\u00ACin", "&notin"},
      {"&not7", "\u00AC7", "&not7"},
      {"&lt&gt", "<>", "<>"},
      {"&ltx", "<x", "&ltx"},
      {"&Abreve", "&Abreve", "&Abreve"},
      {"&Abreve;", "\u0102", "\u0102"},
      {"&NotEqualTilde;", "\u2242\u0338", "\u2242\u0338"},
      {"&CounterClockwiseContourIntegral;", "\u2233", "\u2233"},
      {"&CounterClockwiseContourIntegralX;", "&CounterClockwiseContourIntegralX;",
       "&CounterClockwiseContourIntegralX;"},
      {"&amp;amp;", "&amp;", "&amp;"},
      {"&AMP;&AMP", "&&", "&&"},
      {"&amP;", "&amP;", "&amP;"},
      {"&unknown;", "&unknown;", "&unknown;"},
      {long_run, "\u00AC" + long_run.substr(4), long_run},
  });
}

// A bare ampersand is copied and matching resumes at the very next byte, so the second "&" of
// "&&amp;" still starts a reference.
TEST(CharrefNamed, AmpersandsThatStartNothing) {
  ExpectCases({
      {"", "", ""},
      {"&", "&", "&"},
      {"&&", "&&", "&&"},
      {"& x", "& x", "& x"},
      {"&;", "&;", "&;"},
      {"&=", "&=", "&="},
      {"a & b &&amp; c", "a & b && c", "a & b && c"},
  });
}

TEST(CharrefNamed, ArbitraryBytesAroundReferences) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the NUL, which a plain literal would lose on conversion to
  // std::string. Bytes that are not valid UTF-8 and carriage returns pass through unchanged.
  ExpectCases({
      {"&amp\0x"s, "&\0x"s, "&\0x"s},
      {"&not\xC3\xA9", "\u00AC\xC3\xA9", "\u00AC\xC3\xA9"},
      {"\xFF&lt;\xFE", "\xFF<\xFE", "\xFF<\xFE"},
      {"&\xC3\xA9;", "&\xC3\xA9;", "&\xC3\xA9;"},
      {"x\r\n&gt;\r", "x\r\n>\r", "x\r\n>\r"},
  });
}

// The result is the number of input bytes used, semicolon included; 0 means no reference starts at
// the first byte, and nothing is appended. "x&amp;" gives 0 because there is no search ahead.
TEST(CharrefDecodeOne, ConsumesOneReferenceAndAppends) {
  struct OneCase {
    std::string input;
    Mode mode;
    std::size_t consumed;
    std::string appended;
  };
  const std::vector<OneCase> cases = {
      {"&amp;rest", Mode::Text, 5, "&"},     {"&amprest", Mode::Text, 4, "&"},
      {"&amprest", Mode::Attribute, 0, ""},  {"&amp rest", Mode::Attribute, 4, "&"},
      {"&notin;x", Mode::Text, 7, "\u2209"}, {"&#65x", Mode::Text, 4, "A"},
      {"&#x41;x", Mode::Attribute, 6, "A"},  {"&#x", Mode::Text, 0, ""},
      {"&zzz;", Mode::Text, 0, ""},          {"&", Mode::Text, 0, ""},
      {"x&amp;", Mode::Text, 0, ""},         {"", Mode::Text, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string out = "pre";
    EXPECT_EQ(DecodeOne(out, c.input, c.mode), c.consumed);
    EXPECT_EQ(out, "pre" + c.appended);
  }
}

TEST(CharrefDecodeAppend, KeepsWhatTheBufferHeld) {
  // The buffer already holds something that looks like a reference; only the new input may be
  // decoded.
  std::string out = "a&amp;";
  DecodeAppend(out, "&lt;b&", Mode::Text);
  EXPECT_EQ(out, "a&amp;<b&");
}

// Each input is megabytes of one shape that a careless matcher rescans or copies per
// ampersand; linear decoding takes milliseconds, a quadratic one hours.
TEST(CharrefLinear, LongRunsDecodeInLinearTime) {
  constexpr std::size_t kSize = 1 << 20;
  // Appends whole units until the size is reached, so the result may run slightly past it but
  // never ends in a cut unit.
  auto repeat = [](std::string_view unit, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes)
      s += unit;
    return s;
  };
  const std::string long_name = "&" + std::string(kSize, 'a');
  const std::string many_amps(kSize, '&');
  const std::string digits = "&#" + std::string(kSize, '9');
  const std::string hex = "&#x" + std::string(kSize, 'f') + ";";
  const std::string near_miss = repeat("&a", kSize);
  const std::string legacy = repeat("&notit", kSize);
  // Each unit stops one letter short of a long name, so matching goes deep before it fails.
  const std::string long_refs = repeat("&CounterClockwiseContourIntegra", kSize);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Decode(long_name, Mode::Text), long_name);
  EXPECT_EQ(Decode(many_amps, Mode::Attribute), many_amps);
  EXPECT_EQ(Decode(digits, Mode::Text), "\uFFFD");
  EXPECT_EQ(Decode(hex, Mode::Text), "\uFFFD");
  EXPECT_EQ(Decode(near_miss, Mode::Text), near_miss);
  EXPECT_EQ(Decode(legacy, Mode::Attribute), legacy);
  // Each 6-byte "&notit" becomes 4 bytes, two for U+00AC and two for "it", so size / 6 * 4 yields
  // the same number of units.
  EXPECT_EQ(Decode(legacy, Mode::Text), repeat("\u00ACit", legacy.size() / 6 * 4));
  EXPECT_EQ(Decode(long_refs, Mode::Text), long_refs);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Checked only after all decodes have returned, so a quadratic decoder stalls the test before it
  // fails here.
  EXPECT_LT(elapsed, std::chrono::seconds(10));
}

}  // namespace
