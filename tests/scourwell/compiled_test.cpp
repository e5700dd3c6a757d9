// Policies compiled into constant tables against the same steps run through the builder: the
// same decision for every element, attribute and scheme name either knows and for names neither
// does, and the same output on real HTML, for every list of steps the package has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scourwell/access.h"
#include "scourwell/bundles.h"
#include "scourwell/policies.h"
#include "scourwell/steps.h"
#include "scourwell/ugc.h"

namespace scourwell {
namespace {

using access = internal::policyAccess;
using internal::policyView;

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
std::set<std::string> namesOf(const policyView& a, const policyView& b) {
  std::set<std::string> names(kUnknownNames.begin(), kUnknownNames.end());
  for (const policyView* p : {&a, &b}) {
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

// Compares two attribute tables by looking up each of the names in both. The sizes are compared as
// well, since the set of names merges repeats and could not show a table that holds one name
// twice. The where text tells in a failure which element, or the global table, was being compared.
void expectSameRules(const attrTable& want, const attrTable& got,
                     const std::set<std::string>& names, const std::string& where) {
  EXPECT_EQ(got.size(), want.size()) << where;
  for (const std::string& attr : names) {
    const auto w = want.find(attr);
    const auto g = got.find(attr);
    // Once presence agrees, finding the name in want means that g may be dereferenced below too. A
    // failure here returns from this helper only, so the caller still goes on to the next element.
    ASSERT_EQ(g != got.end(), w != want.end()) << where << " " << attr;
    if (w != want.end()) {
      EXPECT_EQ(g->second.regexp, w->second.regexp) << where << " " << attr;
    }
  }
}

bool isAllowed(const policyView& p, std::string_view el) {
  const elementRule* rule = p.ruleOf(el);
  return rule != nullptr && rule->allowed;
}

void expectSameDecisions(const Policy& wantPolicy, const Policy& gotPolicy) {
  const policyView& want = access::view(wantPolicy);
  const policyView& got = access::view(gotPolicy);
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
    EXPECT_EQ(isAllowed(got, el), isAllowed(want, el)) << el;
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

// Lists that name nothing still mark the policy built on; spaces anywhere separate names.
inline constexpr policyStep kSparse[] = {
    allowElements(""),
    attrsOn(" ", "  "),
    allowElements("  p   em "),
    attrsOn(" title  ", " a"),
};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. After
  // a failed open the function goes on and returns an empty string.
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
    // Parsing builds its own tree, so the later push_back calls may move the strings in html
    // without harm to tests.
    const nlohmann::json tests = nlohmann::json::parse(html.back());
    for (const char* group : {"tests", "xmlViolationTests"}) {
      // A file need not have both groups, and on a const json object operator[] must not be given
      // a missing key, so contains has to be asked first.
      if (!tests.contains(group)) continue;
      for (const auto& t : tests[group])
        html.push_back(t.at("input").get<std::string>());
    }
  }
  for (const auto& file :
       std::filesystem::directory_iterator(source / "tests/e2e/pagewright/cases")) {
    std::string text = readFile(file.path());
    html.push_back(text);
    // Blocks go in as they stand, with their ---- line and escapes, since both policies get the
    // same text. For the 8 bytes a\n====\nb the separator is found at 1, so the first block is a
    // and at becomes 7; the second block is b, and at becomes 14, past the end.
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find("\n====\n", at);
      if (end == std::string::npos) end = text.size();
      html.push_back(text.substr(at, end - at));
      at = end + 6;
    }
  }
  return html;
}

// The steps run through the builder and compiled give the same decisions and the same output.
template <const auto& Steps>
void expectSameResults(const char* name, const std::vector<std::string>& html) {
  SCOPED_TRACE(name);
  Policy built;
  access::apply(built, Steps);
  const Policy compiled = access::fromConstant(compiledPolicy<Steps>::view);
  expectSameDecisions(built, compiled);
  for (const std::string& h : html)
    ASSERT_EQ(compiled.SanitizeBytes(h), built.SanitizeBytes(h)) << h;
}

TEST(CompiledPolicy, DecidesAndSanitisesAsTheSameStepsBuilt) {
  const std::vector<std::string> html = sampleHTML();
  ASSERT_GT(html.size(), 1000u);
  expectSameResults<kNewPolicy>("new", html);
  expectSameResults<kUGCPolicy>("ugc", html);
  expectSameResults<kStandardURLs>("standard URLs", html);
  expectSameResults<kStandardAttributes>("standard attributes", html);
  expectSameResults<kImages>("images", html);
  expectSameResults<kLists>("lists", html);
  expectSameResults<kTables>("tables", html);
  expectSameResults<kWide>("wide", html);
  expectSameResults<kSparse>("sparse", html);
  EXPECT_GT(compiledPolicy<kWide>::view.allowURLSchemes.size(), kScannedNames);
}

}  // namespace
}  // namespace scourwell
