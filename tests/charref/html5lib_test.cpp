// The html5lib tokenizer tests that are about character references. A case whose input is
// text yields character tokens, which must equal the text decoded in Text mode; a case whose
// input is one start tag with one attribute checks Attribute mode on the value as written.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "charref/charref.h"

namespace {

using charref::Decode;
using charref::Mode;
using nlohmann::json;

// The file's tests; none, after a failure, when it cannot be read.
json LoadTests(const std::string& file) {
  const std::string path = std::string(PW_HTML5LIB_DIR) + "/" + file;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return json::array();
  }
  std::stringstream buf;
  buf << in.rdbuf();
  return json::parse(buf.str())["tests"];
}

// The concatenated data of the case's tokens when they are all character tokens.
std::optional<std::string> CharacterData(const json& output) {
  std::string data;
  for (const auto& token : output) {
    if (token[0] != "Character") return std::nullopt;
    data += token[1].get<std::string>();
  }
  return data;
}

// The raw value of the only attribute of `<h a=...>`, quoted either way or unquoted.
std::optional<std::string> RawAttributeValue(const std::string& input) {
  const std::string prefix = "<h a=";
  if (input.rfind(prefix, 0) != 0 || input.back() != '>') return std::nullopt;
  std::string value = input.substr(prefix.size(), input.size() - prefix.size() - 1);
  if (!value.empty() && (value[0] == '"' || value[0] == '\'')) {
    if (value.size() < 2 || value.back() != value[0]) return std::nullopt;
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

struct Counts {
  int text = 0;
  int attribute = 0;
};

Counts RunFile(const std::string& file) {
  Counts counts;
  for (const auto& test : LoadTests(file)) {
    const std::string input = test["input"].get<std::string>();
    SCOPED_TRACE(file + ": " + test["description"].get<std::string>());
    if (auto data = CharacterData(test["output"])) {
      EXPECT_EQ(Decode(input, Mode::Text), *data);
      ++counts.text;
      continue;
    }
    const json& token = test["output"][0];
    auto raw = RawAttributeValue(input);
    if (test["output"].size() == 1 && token[0] == "StartTag" && token[2].size() == 1 && raw) {
      EXPECT_EQ(Decode(*raw, Mode::Attribute), token[2]["a"].get<std::string>());
      ++counts.attribute;
    } else {
      ADD_FAILURE() << "case of a shape this test does not read: " << input;
    }
  }
  return counts;
}

TEST(CharrefHtml5lib, NamedEntities) {
  const Counts c = RunFile("namedEntities.test");
  EXPECT_EQ(c.text, 4210);
}

TEST(CharrefHtml5lib, NumericEntities) {
  const Counts c = RunFile("numericEntities.test");
  EXPECT_EQ(c.text, 336);
}

TEST(CharrefHtml5lib, Entities) {
  const Counts c = RunFile("entities.test");
  EXPECT_EQ(c.text, 71);
  EXPECT_EQ(c.attribute, 9);
}

}  // namespace
