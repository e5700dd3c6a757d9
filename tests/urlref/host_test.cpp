// Host checks: the address grammars for bracketed literals, and what ParseHost decodes.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "urlref/host.h"

namespace urlref {
namespace {

// Exactly four decimal numbers from 0 to 255 with nothing before, between or after them but the
// dots. A lone 0 passes, a leading zero as in 01 does not.
TEST(Host, IPv4Grammar) {
  struct Case {
    std::string_view in;
    bool ok;
  };
  const Case cases[] = {
      {"0.0.0.0", true}, {"255.255.255.255", true}, {"192.168.1.10", true}, {"256.1.1.1", false},
      {"1.2.3", false},  {"1.2.3.4.5", false},      {"01.2.3.4", false},    {"1.2.3.", false},
      {".1.2.3", false}, {"1..2.3", false},         {"1.2.3.4x", false},    {"1234.1.1.1", false},
      {"", false},       {"a.b.c.d", false},        {"1.2.3.255", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsIPv4Address(c.in), c.ok) << c.in;
}

TEST(Host, IPv6Grammar) {
  struct Case {
    std::string_view in;
    bool ok;
  };
  const Case cases[] = {
      {"::", true},
      {"::1", true},
      {"1::", true},
      {"1:2:3:4:5:6:7:8", true},
      {"1:2:3:4:5:6:7::", true},
      {"::2:3:4:5:6:7:8", true},
      {"1:2:3:4:5:6::8", true},
      {"ffff:FFFF:0:00:000:0000:1:2", true},
      {"::ffff:1.2.3.4", true},
      {"1:2:3:4:5:6:1.2.3.4", true},
      {"1:2:3:4:5::1.2.3.4", true},
      {"", false},
      {":", false},
      {":::", false},
      {":1", false},
      {"1:", false},
      {"1::2:", false},
      {"1::2::3", false},
      {"1:2:3:4:5:6:7", false},
      {"1:2:3:4:5:6:7:8:9", false},
      {"1:2:3:4:5:6:7:8::", false},
      {"::1:2:3:4:5:6:7:8", false},
      {"12345::", false},
      {"g::", false},
      {"1.2.3.4", false},
      {"1:2:3:4:5:6:7:1.2.3.4", false},
      {"::1.2.3.4:1", false},
      {"::1.2.3.256", false},
      {"::01.2.3.4", false},
      {"1:2:3:4:5:6::1.2.3.4", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsIPv6Address(c.in), c.ok) << c.in;
}

// The table accepts escapes for a percent sign and for non-ASCII bytes, and refuses one for a
// plain letter (%41), one cut short and one in the port.
TEST(Host, DecodedForm) {
  struct Case {
    std::string_view in;
    // No value means that ParseHost must refuse the input, which differs from an empty string: the
    // empty host is accepted.
    std::optional<std::string_view> out;
  };
  const Case cases[] = {
      {"", ""},
      {"h", "h"},
      {"h:80", "h:80"},
      {"a%25b", "a%b"},
      {"%C3%A9", "\xc3\xa9"},
      {"\xc3\xa9:1", "\xc3\xa9:1"},
      {"[fe80::1%25en%C3%A9]:9", "[fe80::1%en\xc3\xa9]:9"},
      {"[fe80::1%25a%25b]", "[fe80::1%a%b]"},
      {"[v7.x]", "[v7.x]"},
      {"%41", std::nullopt},
      {"%4", std::nullopt},
      {"a:%38", std::nullopt},
      {"[::1", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = ParseHost(c.in);
    if (c.out) {
      // Ends the test on a refusal, because the next line reads the value.
      ASSERT_TRUE(got.has_value()) << c.in;
      EXPECT_EQ(*got, *c.out) << c.in;
    } else {
      EXPECT_FALSE(got.has_value()) << c.in;
    }
  }
}

}  // namespace
}  // namespace urlref
