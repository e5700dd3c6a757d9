// UGCPolicy and the value patterns only it uses.
#include "scourwell/policies.h"

#include "bytewise/ascii.h"
#include "scourwell/helpers.h"

namespace scourwell {

namespace {

bool isNameByte(char c) {
  return bytewise::IsAlnum(c) || c == '_' || c == '-';
}

// "(?i)^(|open)$"
bool matchOpen(std::string_view v) {
  return v.empty() || ascii::equalFold(v, "open");
}

// "^([\p{L}\p{N}_-]+)$"
bool matchMapName(std::string_view v) {
  return !v.empty() && ascii::allOf(v, isNameByte);
}

// "^([0-9]+,)+[0-9]+$": at least two runs of digits, joined by single commas.
bool matchCoords(std::string_view v) {
  std::size_t runs = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = v.find(',', start);
    const std::string_view run = v.substr(start, comma - start);
    if (run.empty() || !ascii::allOf(run, bytewise::IsDigit)) return false;
    ++runs;
    if (comma == std::string_view::npos) return runs >= 2;
    start = comma + 1;
  }
}

// "(?i)^(default|circle|rect|poly)$"
bool matchShape(std::string_view v) {
  return ascii::isOneOfFold(v, {"default", "circle", "rect", "poly"});
}

// "(?i)^#[\p{L}\p{N}_-]+$"
bool matchUsemap(std::string_view v) {
  return v.size() >= 2 && v[0] == '#' && ascii::allOf(v.substr(1), isNameByte);
}

constinit const Pattern openPattern(R"((?i)^(|open)$)", matchOpen);
constinit const Pattern mapNamePattern(R"(^([\p{L}\p{N}_-]+)$)", matchMapName);
constinit const Pattern coordsPattern(R"(^([0-9]+,)+[0-9]+$)", matchCoords);
constinit const Pattern shapePattern(R"((?i)^(default|circle|rect|poly)$)", matchShape);
constinit const Pattern usemapPattern(R"((?i)^#[\p{L}\p{N}_-]+$)", matchUsemap);

}  // namespace

Policy UGCPolicy() {
  Policy p = NewPolicy();
  p.AllowStandardAttributes();
  p.AllowStandardURLs();

  // Sections and structure.
  p.AllowElements("article", "aside");
  p.AllowAttrs("open").Matching(openPattern).OnElements("details");
  p.AllowElements("figure");
  p.AllowElements("section");
  p.AllowElements("summary");
  p.AllowElements("h1", "h2", "h3", "h4", "h5", "h6");
  p.AllowElements("hgroup");
  p.AllowAttrs("cite").OnElements("blockquote");
  p.AllowElements("br", "div", "hr", "p", "span", "wbr");

  // Links and image maps.
  p.AllowAttrs("href").OnElements("a");
  p.AllowAttrs("name").Matching(mapNamePattern).OnElements("map");
  p.AllowAttrs("alt").Matching(Paragraph).OnElements("area");
  p.AllowAttrs("coords").Matching(coordsPattern).OnElements("area");
  p.AllowAttrs("href").OnElements("area");
  p.AllowAttrs("rel").Matching(SpaceSeparatedTokens).OnElements("area");
  p.AllowAttrs("shape").Matching(shapePattern).OnElements("area");
  p.AllowAttrs("usemap").Matching(usemapPattern).OnElements("img");

  // Phrasing.
  p.AllowElements("abbr", "acronym", "cite", "code", "dfn", "em", "figcaption", "mark", "s", "samp",
                  "strong", "sub", "sup", "var");
  p.AllowAttrs("cite").OnElements("q");
  p.AllowAttrs("datetime").Matching(ISO8601).OnElements("time");
  p.AllowElements("b", "i", "pre", "small", "strike", "tt", "u");
  p.AllowAttrs("dir").Matching(Direction).OnElements("bdi", "bdo");
  p.AllowElements("rp", "rt", "ruby");
  p.AllowAttrs("cite").Matching(Paragraph).OnElements("del", "ins");
  p.AllowAttrs("datetime").Matching(ISO8601).OnElements("del", "ins");

  p.AllowLists();
  p.AllowTables();

  p.AllowAttrs("value", "min", "max", "low", "high", "optimum")
      .Matching(Number)
      .OnElements("meter");
  p.AllowAttrs("value", "max").Matching(Number).OnElements("progress");

  p.AllowImages();
  return p;
}

}  // namespace scourwell
