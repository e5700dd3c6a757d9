// UGCPolicy, compiled from its steps, and the value patterns only it uses.
#include "scourwell/policies.h"

#include "bytewise/ascii.h"
#include "scourwell/access.h"
#include "scourwell/charclass.h"
#include "scourwell/ugc.h"

namespace scourwell {

namespace {

using charclass::beyondASCII;

// [\p{L}\p{N}_-]
constexpr charclass::asciiSet kNameBytes([](char c) {
  // White space is left out, unlike in the token set of patterns.cpp, so a name is a single word.
  return bytewise::IsAlnum(c) || c == '_' || c == '-';
});

// "(?i)^(|open)$"
bool matchOpen(std::string_view v) {
  return v.empty() || charclass::equalsFolded(v, "open");
}

// "^([\p{L}\p{N}_-]+)$"
bool matchMapName(std::string_view v) {
  return !v.empty() && charclass::allIn(v, kNameBytes, beyondASCII::lettersAndNumbers);
}

// "^([0-9]+,)+[0-9]+$": at least two runs of digits, joined by single commas.
bool matchCoords(std::string_view v) {
  // "0,0,82" gives three runs and passes; "7" gives one and fails at the final count.
  std::size_t runs = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = v.find(',', start);
    // Without a further comma the count is npos - start, which substr cuts to the end of the
    // value. start is at most v.size(), so substr does not throw.
    const std::string_view run = v.substr(start, comma - start);
    // The empty test refuses a leading, doubled or trailing comma: after "1," start equals the
    // size and the run is empty.
    if (run.empty() || !charclass::allOf(run, bytewise::IsDigit)) return false;
    ++runs;
    if (comma == std::string_view::npos) return runs >= 2;
    start = comma + 1;
  }
}

// "(?i)^(default|circle|rect|poly)$"
bool matchShape(std::string_view v) {
  return charclass::isOneOfFolded(v, {"default", "circle", "rect", "poly"});
}

// "(?i)^#[\p{L}\p{N}_-]+$"
bool matchUsemap(std::string_view v) {
  // Two bytes are the least that can match, "#" and one name character. The folded set is used
  // because this pattern carries (?i), which the map name pattern does not.
  return v.size() >= 2 && v[0] == '#' &&
         charclass::allIn(v.substr(1), kNameBytes, beyondASCII::lettersAndNumbersFolded);
}

}  // namespace

constinit const Pattern openPattern(R"((?i)^(|open)$)", matchOpen);
constinit const Pattern mapNamePattern(R"(^([\p{L}\p{N}_-]+)$)", matchMapName);
constinit const Pattern coordsPattern(R"(^([0-9]+,)+[0-9]+$)", matchCoords);
constinit const Pattern shapePattern(R"((?i)^(default|circle|rect|poly)$)", matchShape);
constinit const Pattern usemapPattern(R"((?i)^#[\p{L}\p{N}_-]+$)", matchUsemap);

Policy UGCPolicy() {
  // The new policy only views the constant tables, so calls share them; the first rule added to
  // one policy copies them for that policy alone.
  return internal::policyAccess::fromConstant(compiledPolicy<kUGCPolicy>::view);
}

}  // namespace scourwell
