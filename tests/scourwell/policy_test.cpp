// The policy model: the builder calls, the default name sets, the zero policy and the rule
// bundles, checked as whole tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scourwell/helpers.h"
#include "scourwell/policy.h"
#include "tests/scourwell/policy_view.h"

namespace scourwell {
namespace {

using testing::kAny;
using testing::policyView;
using testing::view;

// A policy with only the tables made, so that a test sees nothing but what it adds.
Policy emptyPolicy() {
  Policy p;
  p.initialized = true;
  return p;
}

TEST(Builder, NamesAreLowerCased) {
  Policy p = emptyPolicy();
  p.AllowElements("H1");
  p.AllowAttrs("HREF", "Title").OnElements("A");
  p.AllowAttrs("DIR").Globally();
  p.AllowURLSchemes("HTTP");

  policyView want;
  want.flags = {"initialized", "requireParseableURLs"};
  want.elements = {{"h1", {}}, {"a", {{"href", kAny}, {"title", kAny}}}};
  want.globals = {{"dir", kAny}};
  want.schemes = {"http"};
  EXPECT_EQ(view(p), want);
}

TEST(Builder, RulesAccumulateAndLaterRulesReplaceEarlierOnes) {
  Policy p = emptyPolicy();
  p.AllowAttrs("alt").Matching(Paragraph).OnElements("img", "area");
  p.AllowAttrs("alt").OnElements("img");  // no pattern: img's alt accepts every value
  p.AllowElements("img", "p");            // img keeps its rules
  p.AllowAttrs("title").Matching(Paragraph).Globally();
  p.AllowAttrs("title").Matching(Integer).Globally();
  p.AllowURLSchemes("http", "HTTP", "mailto");

  policyView want;
  want.flags = {"initialized", "requireParseableURLs"};
  want.elements = {{"img", {{"alt", kAny}}}, {"area", {{"alt", "Paragraph"}}}, {"p", {}}};
  want.globals = {{"title", "Integer"}};
  want.schemes = {"http", "mailto"};
  EXPECT_EQ(view(p), want);
}

TEST(Builder, UncompletedBuilderChangesNothing) {
  Policy p = emptyPolicy();
  p.AllowElements("p");
  const policyView before = view(p);
  p.AllowAttrs("x").Matching(Integer);
  EXPECT_EQ(view(p), before);
}

TEST(Builder, ZeroPolicyIsUsableByEveryOperation) {
  const std::function<void(Policy&)> ops[] = {
      [](Policy& p) { p.AllowElements("p"); },
      [](Policy& p) { p.AllowAttrs("x").OnElements("p"); },
      [](Policy& p) { p.AllowAttrs("x").Globally(); },
      [](Policy& p) { p.AllowURLSchemes("http"); },
      [](Policy& p) { p.AllowStandardURLs(); },
      [](Policy& p) { p.AllowTables(); },
  };
  for (const auto& op : ops) {
    Policy zero;
    op(zero);
    Policy made = emptyPolicy();
    op(made);
    EXPECT_TRUE(zero.initialized);
    EXPECT_EQ(view(zero), view(made));
  }
}

TEST(NewPolicy, FlagsAndDefaultSets) {
  const Policy p = NewPolicy();
  const policyView v = view(p);
  EXPECT_EQ(v.flags, std::set<std::string>{"initialized"});
  EXPECT_TRUE(v.elements.empty());
  EXPECT_TRUE(v.globals.empty());
  EXPECT_TRUE(v.schemes.empty());
  const std::set<std::string> withoutAttrs = {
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
  EXPECT_EQ(withoutAttrs.size(), 87u);
  EXPECT_EQ(v.withoutAttrs, withoutAttrs);
  EXPECT_EQ(v.skipContent,
            (std::set<std::string>{"frame", "frameset", "iframe", "noembed", "noframes", "noscript",
                                   "nostyle", "object", "script", "style", "title"}));
}

struct bundleCase {
  const char* name;
  void (Policy::*bundle)();
  policyView want;  // on top of an empty policy
};

policyView standardURLs() {
  policyView v;
  v.flags = {"initialized", "requireParseableURLs", "allowRelativeURLs", "requireNoFollow"};
  v.schemes = {"mailto", "http", "https"};
  return v;
}

std::vector<bundleCase> bundleCases() {
  std::vector<bundleCase> cases;
  cases.push_back({"AllowStandardURLs", &Policy::AllowStandardURLs, standardURLs()});

  policyView attrs;
  attrs.flags = {"initialized"};
  attrs.globals = {{"dir", "Direction"},
                   {"lang", "[a-zA-Z]{2,20}"},
                   {"id", R"([a-zA-Z0-9\:\-_\.]+)"},
                   {"title", "Paragraph"}};
  cases.push_back({"AllowStandardAttributes", &Policy::AllowStandardAttributes, attrs});

  policyView images = standardURLs();
  images.elements = {{"img",
                      {{"align", "ImageAlign"},
                       {"alt", "Paragraph"},
                       {"height", "NumberOrPercent"},
                       {"width", "NumberOrPercent"},
                       {"src", kAny}}}};
  cases.push_back({"AllowImages", &Policy::AllowImages, images});

  policyView lists;
  lists.flags = {"initialized"};
  lists.elements = {{"ol", {{"type", "ListType"}}},
                    {"ul", {{"type", "ListType"}}},
                    {"li", {{"type", "ListType"}, {"value", "Integer"}}},
                    {"dl", {}},
                    {"dt", {}},
                    {"dd", {}}};
  cases.push_back({"AllowLists", &Policy::AllowLists, lists});

  policyView tables;
  tables.flags = {"initialized"};
  tables.elements = {
      {"table",
       {{"height", "NumberOrPercent"}, {"width", "NumberOrPercent"}, {"summary", "Paragraph"}}},
      {"caption", {}},
      {"col", testing::kColumnRules},
      {"colgroup", testing::kColumnRules},
      {"thead", testing::kRowRules},
      {"tr", testing::kRowRules},
      {"tbody", testing::kRowRules},
      {"tfoot", testing::kRowRules},
      {"td", testing::kCellRules},
      {"th", testing::kCellRules},
  };
  cases.push_back({"AllowTables", &Policy::AllowTables, tables});
  return cases;
}

TEST(Bundles, TablesOnceAndTwice) {
  for (const bundleCase& c : bundleCases()) {
    SCOPED_TRACE(c.name);
    Policy once = emptyPolicy();
    (once.*c.bundle)();
    EXPECT_EQ(view(once), c.want);
    Policy twice = emptyPolicy();
    (twice.*c.bundle)();
    (twice.*c.bundle)();
    EXPECT_EQ(view(twice), c.want);
  }
}

TEST(Bundles, KeepRulesTheyDoNotTouch) {
  Policy p = emptyPolicy();
  p.AllowAttrs("usemap").OnElements("img");
  p.AllowAttrs("start").Matching(Integer).OnElements("ol");
  p.AllowImages();
  p.AllowLists();
  const policyView v = view(p);
  EXPECT_EQ(v.elements.at("img").at("usemap"), kAny);
  EXPECT_EQ(v.elements.at("ol"), (testing::rules{{"start", "Integer"}, {"type", "ListType"}}));
}

}  // namespace
}  // namespace scourwell
