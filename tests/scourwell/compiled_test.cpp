// Policies compiled into constant tables against the same policies built through the builder:
// the same decision for every element, attribute and scheme name either knows and for names
// neither does, and the same output on real HTML. The UGC policy is also held to an oracle
// written out in builder calls, independent of the step lists it is compiled from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scourwell/helpers.h"
#include "scourwell/policies.h"
#include "scourwell/steps.h"
#include "scourwell/ugc.h"

namespace scourwell {
namespace {

// The default sets, name by name.
TEST(CompiledPolicy, DefaultSetsHoldTheirNames) {
  const std::vector<std::string_view> withoutAttrs = {
      "abbr",   "acronym",  "article",  "aside",    "audio",      "b",       "bdi",    "blockquote",
      "body",   "br",       "button",   "canvas",   "caption",    "center",  "cite",   "code",
      "col",    "colgroup", "datalist", "dd",       "del",        "details", "dfn",    "div",
      "dl",     "dt",       "em",       "fieldset", "figcaption", "figure",  "footer", "h1",
      "h2",     "h3",       "h4",       "h5",       "h6",         "head",    "header", "hgroup",
      "hr",     "html",     "i",        "ins",      "kbd",        "li",      "mark",   "marquee",
      "nav",    "ol",       "optgroup", "option",   "p",          "pre",     "q",      "rp",
      "rt",     "ruby",     "s",        "samp",     "section",    "select",  "small",  "span",
      "strike", "strong",   "style",    "sub",      "summary",    "sup",     "svg",    "table",
      "tbody",  "td",       "textarea", "tfoot",    "th",         "thead",   "title",  "time",
      "tr",     "tt",       "u",        "ul",       "var",        "video",   "wbr"};
  const std::vector<std::string_view> skipContent = {"frame",    "frameset", "iframe",  "noembed",
                                                     "noframes", "noscript", "nostyle", "object",
                                                     "script",   "style",    "title"};
  Policy stands;
  stands.addDefaultElementsWithoutAttrs();
  Policy skips;
  skips.addDefaultSkipElementContent();
  EXPECT_EQ(stands.elsAndAttrs.size(), withoutAttrs.size());
  EXPECT_EQ(skips.elsAndAttrs.size(), skipContent.size());
  for (std::string_view name : withoutAttrs) {
    const elementRule* rule = stands.ruleOf(name);
    ASSERT_NE(rule, nullptr) << name;
    EXPECT_TRUE(rule->standsWithoutAttrs && !rule->allowed && !rule->skipsContent) << name;
  }
  for (std::string_view name : skipContent) {
    const elementRule* rule = skips.ruleOf(name);
    ASSERT_NE(rule, nullptr) << name;
    EXPECT_TRUE(rule->skipsContent && !rule->allowed && !rule->standsWithoutAttrs) << name;
  }
}

// UGCPolicy as builder calls, with the bundles spelled out.
Policy builtUGCPolicy() {
  Policy p;
  p.addDefaultElementsWithoutAttrs();
  p.addDefaultSkipElementContent();
  // AllowStandardAttributes
  p.AllowAttrs("dir").Matching(Direction).Globally();
  p.AllowAttrs("lang").Matching(langPattern).Globally();
  p.AllowAttrs("id").Matching(idPattern).Globally();
  p.AllowAttrs("title").Matching(Paragraph).Globally();
  // AllowStandardURLs
  p.allowRelativeURLs = true;
  p.AllowURLSchemes("mailto", "http", "https");
  p.requireNoFollow = true;

  p.AllowElements("article", "aside");
  p.AllowAttrs("open").Matching(openPattern).OnElements("details");
  p.AllowElements("figure");
  p.AllowElements("section");
  p.AllowElements("summary");
  p.AllowElements("h1", "h2", "h3", "h4", "h5", "h6");
  p.AllowElements("hgroup");
  p.AllowAttrs("cite").OnElements("blockquote");
  p.AllowElements("br", "div", "hr", "p", "span", "wbr");
  p.AllowAttrs("href").OnElements("a");
  p.AllowAttrs("name").Matching(mapNamePattern).OnElements("map");
  p.AllowAttrs("alt").Matching(Paragraph).OnElements("area");
  p.AllowAttrs("coords").Matching(coordsPattern).OnElements("area");
  p.AllowAttrs("href").OnElements("area");
  p.AllowAttrs("rel").Matching(SpaceSeparatedTokens).OnElements("area");
  p.AllowAttrs("shape").Matching(shapePattern).OnElements("area");
  p.AllowAttrs("usemap").Matching(usemapPattern).OnElements("img");
  p.AllowElements("abbr", "acronym", "cite", "code", "dfn", "em", "figcaption", "mark", "s", "samp",
                  "strong", "sub", "sup", "var");
  p.AllowAttrs("cite").OnElements("q");
  p.AllowAttrs("datetime").Matching(ISO8601).OnElements("time");
  p.AllowElements("b", "i", "pre", "small", "strike", "tt", "u");
  p.AllowAttrs("dir").Matching(Direction).OnElements("bdi", "bdo");
  p.AllowElements("rp", "rt", "ruby");
  p.AllowAttrs("cite").Matching(Paragraph).OnElements("del", "ins");
  p.AllowAttrs("datetime").Matching(ISO8601).OnElements("del", "ins");
  // AllowLists
  p.AllowAttrs("type").Matching(ListType).OnElements("ol", "ul");
  p.AllowAttrs("type").Matching(ListType).OnElements("li");
  p.AllowAttrs("value").Matching(Integer).OnElements("li");
  p.AllowElements("dl", "dt", "dd");
  // AllowTables
  p.AllowAttrs("height", "width").Matching(NumberOrPercent).OnElements("table");
  p.AllowAttrs("summary").Matching(Paragraph).OnElements("table");
  p.AllowElements("caption");
  p.AllowAttrs("align").Matching(CellAlign).OnElements("col", "colgroup");
  p.AllowAttrs("height", "width").Matching(NumberOrPercent).OnElements("col", "colgroup");
  p.AllowAttrs("span").Matching(Integer).OnElements("colgroup", "col");
  p.AllowAttrs("valign").Matching(CellVerticalAlign).OnElements("col", "colgroup");
  p.AllowAttrs("align").Matching(CellAlign).OnElements("thead", "tr");
  p.AllowAttrs("valign").Matching(CellVerticalAlign).OnElements("thead", "tr");
  p.AllowAttrs("abbr").Matching(Paragraph).OnElements("td", "th");
  p.AllowAttrs("align").Matching(CellAlign).OnElements("td", "th");
  p.AllowAttrs("colspan", "rowspan").Matching(Integer).OnElements("td", "th");
  p.AllowAttrs("headers").Matching(SpaceSeparatedTokens).OnElements("td", "th");
  p.AllowAttrs("height", "width").Matching(NumberOrPercent).OnElements("td", "th");
  p.AllowAttrs("scope").Matching(scopePattern).OnElements("td", "th");
  p.AllowAttrs("valign").Matching(CellVerticalAlign).OnElements("td", "th");
  p.AllowAttrs("nowrap").Matching(nowrapPattern).OnElements("td", "th");
  p.AllowAttrs("align").Matching(CellAlign).OnElements("tbody", "tfoot");
  p.AllowAttrs("valign").Matching(CellVerticalAlign).OnElements("tbody", "tfoot");

  p.AllowAttrs("value", "min", "max", "low", "high", "optimum")
      .Matching(Number)
      .OnElements("meter");
  p.AllowAttrs("value", "max").Matching(Number).OnElements("progress");
  // AllowImages
  p.AllowAttrs("align").Matching(ImageAlign).OnElements("img");
  p.AllowAttrs("alt").Matching(Paragraph).OnElements("img");
  p.AllowAttrs("height", "width").Matching(NumberOrPercent).OnElements("img");
  p.AllowAttrs("src").OnElements("img");
  return p;
}

// Names no policy here knows, among them ones that share a known name's length and first
// eight bytes, prefixes and extensions of known names, and upper case.
const std::vector<std::string> kUnknownNames = {"",
                                                "x",
                                                "tdx",
                                                "t",
                                                "blockquotf",
                                                "blockquotex",
                                                "figcaptio",
                                                "figcaptionx",
                                                "colgroupx",
                                                "TD",
                                                "Href",
                                                "a-custom",
                                                "ftp",
                                                "javascript",
                                                "HTTP",
                                                std::string(1, '\0'),
                                                std::string(40, 'a'),
                                                "abbreviation-x",
                                                "optimum2"};

// Every name either policy's tables hold, and the unknown ones.
std::set<std::string> namesOf(const Policy& a, const Policy& b) {
  std::set<std::string> names(kUnknownNames.begin(), kUnknownNames.end());
  for (const Policy* p : {&a, &b}) {
    for (const auto& [el, rule] : p->elsAndAttrs) {
      names.emplace(el);
      for (const auto& [attr, attrRule] : rule.attrs)
        names.emplace(attr);
    }
    for (const auto& [attr, rule] : p->globalAttrs)
      names.emplace(attr);
    for (const auto& [scheme, check] : p->allowURLSchemes)
      names.emplace(scheme);
  }
  return names;
}

void expectSameRules(const attrTable& want, const attrTable& got,
                     const std::set<std::string>& names, const std::string& where) {
  EXPECT_EQ(got.size(), want.size()) << where;
  for (const std::string& attr : names) {
    const auto w = want.find(attr);
    const auto g = got.find(attr);
    ASSERT_EQ(g != got.end(), w != want.end()) << where << " " << attr;
    if (w != want.end()) {
      EXPECT_EQ(g->second.regexp, w->second.regexp) << where << " " << attr;
    }
  }
}

void expectSameDecisions(const Policy& want, const Policy& got) {
  EXPECT_EQ(got.initialized, want.initialized);
  EXPECT_EQ(got.allowDocType, want.allowDocType);
  EXPECT_EQ(got.addSpaces, want.addSpaces);
  EXPECT_EQ(got.requireNoFollow, want.requireNoFollow);
  EXPECT_EQ(got.requireNoFollowFullyQualifiedLinks, want.requireNoFollowFullyQualifiedLinks);
  EXPECT_EQ(got.addTargetBlankToFullyQualifiedLinks, want.addTargetBlankToFullyQualifiedLinks);
  EXPECT_EQ(got.requireParseableURLs, want.requireParseableURLs);
  EXPECT_EQ(got.allowRelativeURLs, want.allowRelativeURLs);

  const std::set<std::string> names = namesOf(want, got);
  EXPECT_EQ(got.elsAndAttrs.size(), want.elsAndAttrs.size());
  for (const std::string& el : names) {
    const elementRule* w = want.ruleOf(el);
    const elementRule* g = got.ruleOf(el);
    ASSERT_EQ(g != nullptr, w != nullptr) << el;
    EXPECT_EQ(got.allowedElement(el) != nullptr, want.allowedElement(el) != nullptr) << el;
    if (w == nullptr) continue;
    EXPECT_EQ(g->allowed, w->allowed) << el;
    EXPECT_EQ(g->standsWithoutAttrs, w->standsWithoutAttrs) << el;
    EXPECT_EQ(g->skipsContent, w->skipsContent) << el;
    expectSameRules(w->attrs, g->attrs, names, el);
  }
  expectSameRules(want.globalAttrs, got.globalAttrs, names, "global");
  EXPECT_EQ(got.allowURLSchemes.size(), want.allowURLSchemes.size());
  for (const std::string& scheme : names) {
    const auto w = want.allowURLSchemes.find(scheme);
    const auto g = got.allowURLSchemes.find(scheme);
    ASSERT_EQ(g != got.allowURLSchemes.end(), w != want.allowURLSchemes.end()) << scheme;
  }
}

Policy applied(std::span<const policyStep> steps) {
  Policy p;
  p.apply(steps);
  return p;
}

// Tables past the scanned size everywhere: the global rules and the schemes get an index too.
inline constexpr policyStep kWide[] = {
    attrsGlobally("g1 g2 g3 g4 g5 g6 g7 g8 g9 g10", Integer),
    attrsGlobally("g3", Paragraph),
    urlSchemes("s1 s2 s3 s4 s5 s6 s7 s8 s9"),
    attrsOn("a1 a2 a3 a4 a5 a6 a7 a8 a9 a10 a11 a12 a13 a14 a15 a16", "wide"),
    attrsOn("a3", Number, "wide other"),
    allowElements("e1 e2 e3 e4 e5 e6 e7 e8 e9 e10 e11"),
    switchOn(kRelativeURLs),
};

TEST(CompiledPolicy, DecidesAsTheSameStepsBuilt) {
  expectSameDecisions(applied(kNewPolicy), NewPolicy());
  expectSameDecisions(applied(kUGCPolicy), UGCPolicy());
  expectSameDecisions(applied(kWide), Policy(compiledPolicy<kWide>::view));
  EXPECT_GT(compiledPolicy<kWide>::view.allowURLSchemes.size(), kScannedNames);
}

TEST(CompiledPolicy, UGCDecidesAsTheBuilderCalls) {
  expectSameDecisions(builtUGCPolicy(), UGCPolicy());
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// HTML to sanitise: the html5lib tokenizer tests, whole and each input, and the end-to-end
// cases of the page function, each Markdown input and its expected page.
std::vector<std::string> sampleHTML() {
  const std::filesystem::path source = PW_SOURCE_DIR;
  std::vector<std::string> html;
  for (const auto& file : std::filesystem::directory_iterator(PW_HTML5LIB_DIR)) {
    if (file.path().extension() != ".test") continue;
    html.push_back(readFile(file.path()));
    const nlohmann::json tests = nlohmann::json::parse(html.back());
    for (const char* group : {"tests", "xmlViolationTests"}) {
      if (!tests.contains(group)) continue;
      for (const auto& t : tests[group])
        html.push_back(t.at("input").get<std::string>());
    }
  }
  for (const auto& file :
       std::filesystem::directory_iterator(source / "tests/e2e/pagewright/cases")) {
    std::string text = readFile(file.path());
    html.push_back(text);
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find("\n====\n", at);
      if (end == std::string::npos) end = text.size();
      html.push_back(text.substr(at, end - at));
      at = end + 6;
    }
  }
  return html;
}

TEST(CompiledPolicy, SanitisesRealHTMLAsTheBuilderCalls) {
  const Policy built = builtUGCPolicy();
  const Policy compiled = UGCPolicy();
  const std::vector<std::string> html = sampleHTML();
  ASSERT_GT(html.size(), 1000u);
  for (const std::string& h : html)
    ASSERT_EQ(compiled.SanitizeBytes(h), built.SanitizeBytes(h)) << h;
}

}  // namespace
}  // namespace scourwell
