// The ASCII classes and case against the C library's own, in the "C" locale a test program
// starts in, for every byte; the white-space sets against the bytes each format names.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bytewise/ascii.h"

namespace {

using namespace bytewise;

struct ClassCase {
  const char* name;
  bool (*ours)(char);
  int (*theirs)(int);
};

TEST(BytewiseAscii, ClassesMatchTheCLocaleForEveryByte) {
  const ClassCase cases[] = {
      {"digit", IsDigit, [](int b) { return std::isdigit(b); }},
      {"upper", IsUpper, [](int b) { return std::isupper(b); }},
      {"lower", IsLower, [](int b) { return std::islower(b); }},
      {"alpha", IsAlpha, [](int b) { return std::isalpha(b); }},
      {"alnum", IsAlnum, [](int b) { return std::isalnum(b); }},
      {"hex digit", IsHexDigit, [](int b) { return std::isxdigit(b); }},
      {"control", IsControl, [](int b) { return std::iscntrl(b); }},
      {"print", IsPrint, [](int b) { return std::isprint(b); }},
      {"C space", IsCSpace, [](int b) { return std::isspace(b); }},
  };
  for (const ClassCase& k : cases) {
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      EXPECT_EQ(k.ours(c), k.theirs(b) != 0) << k.name << " of byte " << b;
    }
  }
}

TEST(BytewiseAscii, CaseMatchesTheCLocaleForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(static_cast<unsigned char>(ToLower(c)), std::tolower(b)) << b;
    EXPECT_EQ(static_cast<unsigned char>(ToUpper(c)), std::toupper(b)) << b;
  }
}

TEST(BytewiseAscii, HexValueMatchesStrtolForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const char digit[2] = {static_cast<char>(b), '\0'};
    char* end = nullptr;
    const long value = std::strtol(digit, &end, 16);
    EXPECT_EQ(HexValue(digit[0]), end == digit + 1 ? value : -1) << b;
  }
}

// Each set is written out as the bytes its format lists.
TEST(BytewiseAscii, WhiteSpaceSetsHoldExactlyTheirBytes) {
  struct SetCase {
    const char* name;
    bool (*test)(char);
    std::string_view bytes;
  };
  const SetCase cases[] = {
      {"space or tab", IsSpaceOrTab, " \t"},
      {"C space", IsCSpace, " \t\n\v\f\r"},
      {"HTML space", IsHtmlSpace, " \t\n\f\r"},
      {"JSON space", IsJsonSpace, " \t\n\r"},
  };
  for (const SetCase& k : cases) {
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      EXPECT_EQ(k.test(c), k.bytes.find(c) != std::string_view::npos) << k.name << " " << b;
    }
  }
}

TEST(BytewiseAscii, UrlStrippingSets) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(IsC0ControlOrSpace(c), b <= 0x20) << b;
    EXPECT_EQ(IsTabOrNewline(c), b == 0x09 || b == 0x0A || b == 0x0D) << b;
  }
}

// Tables built at compile time rely on these being constant expressions.
static_assert(IsAlnum('z') && !IsAlnum('\xC3') && HexValue('F') == 15 && ToLower('Q') == 'q');

}  // namespace
