// The page function's syntax setting.
#include "pagewright/syntax.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "bytewise/ascii.h"
#include "pagewright/logline.h"

namespace pagewright {

namespace {

using namespace tarnwick;

struct Feature {
  std::string_view name;
  Extensions bit;
};

// The size is spelled out, so it must match the rows: a missing row would be filled in with an
// empty name and no bits, and featureBits would then accept an empty word.
constexpr std::array<Feature, 16> kFeatures = {{
    {"no-intra-word-emphasis", ExtNoIntraWordEmphasis},
    {"tables", ExtTables},
    {"fenced-code", ExtFencedCode},
    {"bare-links", ExtBareLinks},
    {"strikethrough", ExtStrikethrough},
    {"lax-html-blocks", ExtLooseHTMLBlocks},
    {"heading-space", ExtHeadingSpace},
    {"newline-breaks", ExtNewlineBreaks},
    {"wide-tabs", ExtWideTabs},
    {"footnotes", ExtFootnotes},
    {"blocks-interrupt-paragraphs", ExtBlocksInterruptParagraphs},
    {"explicit-heading-ids", ExtExplicitHeadingIDs},
    {"title-block", ExtTitleBlock},
    {"auto-heading-ids", ExtAutoHeadingIDs},
    {"backslash-breaks", ExtBackslashBreaks},
    {"definition-lists", ExtDefinitionLists},
}};

// Names compare byte for byte, so "Tables" is unknown. "default" is tested apart from the table
// because it stands for a whole set.
std::optional<Extensions> featureBits(std::string_view word) {
  if (word == "default") return kDefaultExtensions;
  for (const Feature& f : kFeatures) {
    if (f.name == word) return f.bit;
  }
  return std::nullopt;
}

// Whether the word can go into the log as it stands: a short run of the bytes names are made
// of, so that no odd byte of the host's value can break the line.
bool loggable(std::string_view word) {
  if (word.empty() || word.size() > 40) return false;
  for (char c : word) {
    // Explicit ranges keep the answer independent of the locale, and a byte above 0x7F falls
    // outside them whether char is signed or not.
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_')) {
      return false;
    }
  }
  return true;
}

}  // namespace

// `unknown` is written only on failure and points into `value`, whose bytes must outlive it.
std::optional<Extensions> ParseSyntax(std::string_view value, std::string_view& unknown) {
  Extensions set = 0;
  // Only a wholly blank value means the empty set. Once there is a comma, an empty word is
  // refused, as in "tables,".
  if (bytewise::TrimSpacesAndTabs(value).empty()) return set;
  for (;;) {
    const std::size_t comma = value.find(',');
    const std::string_view word = bytewise::TrimSpacesAndTabs(value.substr(0, comma));
    const std::optional<Extensions> bits = featureBits(word);
    if (!bits) {
      unknown = word;
      return std::nullopt;
    }
    // Bits only accumulate: a repeated name changes nothing, and no word takes a feature away.
    set |= *bits;
    if (comma == std::string_view::npos) return set;
    // For "tables, footnotes" the comma is at 6, so 7 bytes go and " footnotes" is left for the
    // last round.
    value.remove_prefix(comma + 1);
  }
}

std::optional<Extensions> SyntaxFromEnvironment() {
  const char* value = std::getenv(kSyntaxSetting);
  if (value == nullptr) return Extensions{0};
  std::string_view unknown;
  // This tests whether a set came back, not its value, so an empty set of 0 still counts as
  // success.
  if (std::optional<Extensions> set = ParseSyntax(value, unknown)) return set;
  if (loggable(unknown)) {
    logLine(STDERR_FILENO, {kSyntaxSetting, ": unknown feature \"", unknown, "\""});
  } else {
    logLine(STDERR_FILENO, {kSyntaxSetting, ": a feature name is empty or unreadable"});
  }
  return std::nullopt;
}

}  // namespace pagewright
