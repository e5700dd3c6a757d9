// The rule bundles and their own value patterns.
#include "scourwell/helpers.h"

#include "bytewise/ascii.h"

namespace scourwell {

namespace {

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
  return !ascii::allOf(v, [](char c) { return !isIDByte(c); });
}

// "(?i)(?:row|col)(?:group)?", unanchored: "row" or "col" in any case anywhere.
bool matchScope(std::string_view v) {
  return ascii::containsFold(v, "row") || ascii::containsFold(v, "col");
}

// "(?i)|nowrap": the empty alternative matches every value.
bool matchNowrap(std::string_view) {
  return true;
}

constinit const Pattern langPattern(R"([a-zA-Z]{2,20})", matchLang);
constinit const Pattern idPattern(R"([a-zA-Z0-9\:\-_\.]+)", matchID);
constinit const Pattern scopePattern(R"((?i)(?:row|col)(?:group)?)", matchScope);
constinit const Pattern nowrapPattern(R"((?i)|nowrap)", matchNowrap);

}  // namespace

void Policy::AllowStandardURLs() {
  requireParseableURLs = true;
  allowRelativeURLs = true;
  AllowURLSchemes("mailto", "http", "https");
  requireNoFollow = true;
  requireParseableURLs = true;
}

void Policy::AllowStandardAttributes() {
  AllowAttrs("dir").Matching(Direction).Globally();
  AllowAttrs("lang").Matching(langPattern).Globally();
  AllowAttrs("id").Matching(idPattern).Globally();
  AllowAttrs("title").Matching(Paragraph).Globally();
}

void Policy::AllowImages() {
  AllowAttrs("align").Matching(ImageAlign).OnElements("img");
  AllowAttrs("alt").Matching(Paragraph).OnElements("img");
  AllowAttrs("height", "width").Matching(NumberOrPercent).OnElements("img");
  AllowStandardURLs();
  AllowAttrs("src").OnElements("img");
}

void Policy::AllowLists() {
  AllowAttrs("type").Matching(ListType).OnElements("ol", "ul");
  AllowAttrs("type").Matching(ListType).OnElements("li");
  AllowAttrs("value").Matching(Integer).OnElements("li");
  AllowElements("dl", "dt", "dd");
}

void Policy::AllowTables() {
  AllowAttrs("height", "width").Matching(NumberOrPercent).OnElements("table");
  AllowAttrs("summary").Matching(Paragraph).OnElements("table");
  AllowElements("caption");
  AllowAttrs("align").Matching(CellAlign).OnElements("col", "colgroup");
  AllowAttrs("height", "width").Matching(NumberOrPercent).OnElements("col", "colgroup");
  AllowAttrs("span").Matching(Integer).OnElements("colgroup", "col");
  AllowAttrs("valign").Matching(CellVerticalAlign).OnElements("col", "colgroup");
  AllowAttrs("align").Matching(CellAlign).OnElements("thead", "tr");
  AllowAttrs("valign").Matching(CellVerticalAlign).OnElements("thead", "tr");
  AllowAttrs("abbr").Matching(Paragraph).OnElements("td", "th");
  AllowAttrs("align").Matching(CellAlign).OnElements("td", "th");
  AllowAttrs("colspan", "rowspan").Matching(Integer).OnElements("td", "th");
  AllowAttrs("headers").Matching(SpaceSeparatedTokens).OnElements("td", "th");
  AllowAttrs("height", "width").Matching(NumberOrPercent).OnElements("td", "th");
  AllowAttrs("scope").Matching(scopePattern).OnElements("td", "th");
  AllowAttrs("valign").Matching(CellVerticalAlign).OnElements("td", "th");
  AllowAttrs("nowrap").Matching(nowrapPattern).OnElements("td", "th");
  AllowAttrs("align").Matching(CellAlign).OnElements("tbody", "tfoot");
  AllowAttrs("valign").Matching(CellVerticalAlign).OnElements("tbody", "tfoot");
}

}  // namespace scourwell
