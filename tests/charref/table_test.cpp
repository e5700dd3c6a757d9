// Every entry of the generated table, looked up through the decoder in both modes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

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

// The search that starts from the name's first byte against a map of the whole table: every
// name, the name cut short and run on, and with its first byte any other, at the letters' edges
// and past ASCII too.
TEST(CharrefTable, FindEntityAgreesWithAScan) {
  std::map<std::string_view, const charref::detail::Entity*> byName;
  for (const auto& e : kEntities)
    byName[e.name] = &e;
  const auto scanned = [&byName](std::string_view name) -> const charref::detail::Entity* {
    const auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
  };
  for (const auto& e : kEntities) {
    const std::string name = e.name;
    std::vector<std::string> keys = {name, name.substr(0, name.size() - 1), name + "x", name + ";"};
    for (int first = 0; first < 256; ++first)
      keys.push_back(static_cast<char>(first) + name.substr(1));
    for (const std::string& key : keys) {
      ASSERT_EQ(charref::detail::FindEntity(key), scanned(key)) << key;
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
