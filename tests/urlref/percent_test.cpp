// Strict percent-decoding: every "%" must start two hex digits, and the runs between escapes
// are kept byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "urlref/percent.h"

namespace urlref {
namespace {

TEST(Percent, UnescapeDecodesEveryEscapeOrFails) {
  struct Case {
    std::string_view in;
    std::optional<std::string> out;
  };
  const Case cases[] = {
      {"", ""},
      {"plain+text/", "plain+text/"},
      {"%41", "A"},
      {"a%2fb%2F", "a/b/"},
      {"%e2%82%AC at the end %00", "\u20AC at the end " + std::string(1, '\0')},
      {"%%41", std::nullopt},
      {"x%4", std::nullopt},
      {"%4g", std::nullopt},
      {"ok%41%", std::nullopt},
      {"%", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Unescape(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace urlref
