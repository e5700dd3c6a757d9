// The rule bundles and their own value patterns.
#include "scourwell/helpers.h"

#include "bytewise/ascii.h"
#include "scourwell/bundles.h"
#include "scourwell/charclass.h"

namespace scourwell {

namespace {

// These patterns name only ASCII bytes and search unanchored, so RE2 finds them at any byte of
// any value, UTF-8 or not, as these byte-wise searches do.

// "[a-zA-Z]{2,20}", unanchored: two ASCII letters in a row anywhere.
bool matchLang(std::string_view v) {
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    if (bytewise::IsAlpha(v[i]) && bytewise::IsAlpha(v[i + 1])) return true;
  }
  return false;
}

bool isIDByte(char c) {
  return bytewise::IsAlnum(c) || c == ':' || c == '-' || c == '_' || c == '.';
}

// "[a-zA-Z0-9\:\-_\.]+", unanchored: one such byte anywhere.
bool matchID(std::string_view v) {
  return !charclass::allOf(v, [](char c) { return !isIDByte(c); });
}

// "(?i)(?:row|col)(?:group)?", unanchored: "row" or "col" in any case anywhere.
bool matchScope(std::string_view v) {
  return charclass::containsASCIIFold(v, "row") || charclass::containsASCIIFold(v, "col");
}

// "(?i)|nowrap": the empty alternative matches every value.
bool matchNowrap(std::string_view) {
  return true;
}

}  // namespace

constinit const Pattern langPattern(R"([a-zA-Z]{2,20})", matchLang);
constinit const Pattern idPattern(R"([a-zA-Z0-9\:\-_\.]+)", matchID);
constinit const Pattern scopePattern(R"((?i)(?:row|col)(?:group)?)", matchScope);
constinit const Pattern nowrapPattern(R"((?i)|nowrap)", matchNowrap);

Policy& Policy::AllowStandardURLs() {
  apply(kStandardURLs);
  return *this;
}

Policy& Policy::AllowStandardAttributes() {
  apply(kStandardAttributes);
  return *this;
}

Policy& Policy::AllowImages() {
  apply(kImages);
  return *this;
}

Policy& Policy::AllowLists() {
  apply(kLists);
  return *this;
}

Policy& Policy::AllowTables() {
  apply(kTables);
  return *this;
}

}  // namespace scourwell
