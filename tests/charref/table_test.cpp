// Every entry of the generated table, looked up through the decoder in both modes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "charref/charref.h"
#include "charref/entities.h"

namespace {

using charref::Decode;
using charref::Mode;
using charref::detail::kEntities;

bool IsLegacy(std::string_view name) {
  return name.back() != ';';
}

TEST(CharrefTable, EveryNameDecodesInText) {
  for (const auto& e : kEntities) {
    const std::string ref = std::string("&") + e.name;
    const std::string value = e.value;
    SCOPED_TRACE(ref);
    EXPECT_EQ(Decode(ref, Mode::Text), value);
    EXPECT_EQ(Decode(ref + "=x", Mode::Text), value + "=x");
    // No legacy name is a prefix of another, so a letter after one cannot lengthen the match.
    EXPECT_EQ(Decode(ref + "x", Mode::Text), value + "x");
  }
}

TEST(CharrefTable, EveryNameDecodesInAttributesUnlessItRunsOn) {
  for (const auto& e : kEntities) {
    const std::string ref = std::string("&") + e.name;
    const std::string value = e.value;
    SCOPED_TRACE(ref);
    EXPECT_EQ(Decode(ref, Mode::Attribute), value);
    EXPECT_EQ(Decode(ref + " x", Mode::Attribute), value + " x");
    if (IsLegacy(e.name)) {
      EXPECT_EQ(Decode(ref + "=x", Mode::Attribute), ref + "=x");
      EXPECT_EQ(Decode(ref + "x", Mode::Attribute), ref + "x");
      EXPECT_EQ(Decode(ref + "7", Mode::Attribute), ref + "7");
    } else {
      EXPECT_EQ(Decode(ref + "=x", Mode::Attribute), value + "=x");
      EXPECT_EQ(Decode(ref + "x", Mode::Attribute), value + "x");
    }
  }
}

TEST(CharrefTable, SizeAndLegacyNames) {
  std::size_t legacy = 0;
  for (const auto& e : kEntities)
    legacy += IsLegacy(e.name) ? 1 : 0;
  EXPECT_EQ(std::size(kEntities), 2231u);
  EXPECT_EQ(legacy, 106u);
}

}  // namespace
