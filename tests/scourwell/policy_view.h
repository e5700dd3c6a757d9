// A policy's switches and tables as sorted plain values, so that a built policy can be compared
// with the expected one in one assertion and a mismatch prints readably. A rule's pattern shows
// as the name of the package pattern it is, as the source text of any other pattern, or as
// "any" for none.
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "scourwell/policy.h"

namespace scourwell::testing {

using rules = std::map<std::string, std::string>;  // attribute -> pattern

struct policyView {
  std::set<std::string> flags;  // names of the switches that are set
  std::map<std::string, rules> elements;
  rules globals;
  std::set<std::string> schemes;
  std::set<std::string> withoutAttrs;
  std::set<std::string> skipContent;

  bool operator==(const policyView&) const = default;
};

inline const char* kAny = "any";

inline std::string patternName(const Pattern* re) {
  if (re == nullptr) return kAny;
  const std::pair<const Pattern*, const char*> named[] = {
      {&CellAlign, "CellAlign"}, {&CellVerticalAlign, "CellVerticalAlign"},
      {&Direction, "Direction"}, {&ImageAlign, "ImageAlign"},
      {&Integer, "Integer"},     {&ISO8601, "ISO8601"},
      {&ListType, "ListType"},   {&SpaceSeparatedTokens, "SpaceSeparatedTokens"},
      {&Number, "Number"},       {&NumberOrPercent, "NumberOrPercent"},
      {&Paragraph, "Paragraph"},
  };
  for (const auto& [p, name] : named) {
    if (p == re) return name;
  }
  return std::string(re->Source());
}

inline rules viewRules(const attrTable& t) {
  rules r;
  for (const auto& [attr, rule] : t)
    r[attr] = patternName(rule.regexp);
  return r;
}

inline policyView view(const Policy& p) {
  policyView v;
  const std::pair<bool, const char*> flags[] = {
      {p.initialized, "initialized"},
      {p.allowDocType, "allowDocType"},
      {p.addSpaces, "addSpaces"},
      {p.requireNoFollow, "requireNoFollow"},
      {p.requireNoFollowFullyQualifiedLinks, "requireNoFollowFullyQualifiedLinks"},
      {p.addTargetBlankToFullyQualifiedLinks, "addTargetBlankToFullyQualifiedLinks"},
      {p.requireParseableURLs, "requireParseableURLs"},
      {p.allowRelativeURLs, "allowRelativeURLs"},
  };
  for (const auto& [set, name] : flags) {
    if (set) v.flags.insert(name);
  }
  for (const auto& [el, rule] : p.elsAndAttrs) {
    if (rule.allowed) v.elements[el] = viewRules(rule.attrs);
    if (rule.standsWithoutAttrs) v.withoutAttrs.insert(el);
    if (rule.skipsContent) v.skipContent.insert(el);
  }
  v.globals = viewRules(p.globalAttrs);
  for (const auto& [scheme, check] : p.allowURLSchemes)
    v.schemes.insert(scheme);
  return v;
}

inline std::ostream& operator<<(std::ostream& os, const std::set<std::string>& s) {
  os << "{";
  for (const std::string& x : s)
    os << " " << x;
  return os << " }";
}

inline std::ostream& operator<<(std::ostream& os, const rules& r) {
  os << "{";
  for (const auto& [k, v] : r)
    os << " " << k << "=" << v;
  return os << " }";
}

inline void PrintTo(const policyView& v, std::ostream* os) {
  *os << "\n  flags " << v.flags << "\n  globals " << v.globals << "\n  schemes " << v.schemes
      << "\n  withoutAttrs " << v.withoutAttrs << "\n  skipContent " << v.skipContent;
  for (const auto& [el, r] : v.elements)
    *os << "\n  " << el << " " << r;
}

// The attribute rules the table bundle gives to columns, rows (and row groups) and cells.
inline const rules kColumnRules = {{"align", "CellAlign"},
                                   {"height", "NumberOrPercent"},
                                   {"width", "NumberOrPercent"},
                                   {"span", "Integer"},
                                   {"valign", "CellVerticalAlign"}};
inline const rules kRowRules = {{"align", "CellAlign"}, {"valign", "CellVerticalAlign"}};
inline const rules kCellRules = {{"abbr", "Paragraph"},
                                 {"align", "CellAlign"},
                                 {"colspan", "Integer"},
                                 {"rowspan", "Integer"},
                                 {"headers", "SpaceSeparatedTokens"},
                                 {"height", "NumberOrPercent"},
                                 {"width", "NumberOrPercent"},
                                 {"scope", "(?i)(?:row|col)(?:group)?"},
                                 {"valign", "CellVerticalAlign"},
                                 {"nowrap", "(?i)|nowrap"}};

}  // namespace scourwell::testing
