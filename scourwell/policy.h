// The sanitiser's policy: which elements survive, which attributes each may keep and with what
// values, which URL schemes links may use, and the switches of the sanitising pass. Policies are
// built by chained calls and only grow:
//
//   Policy p = NewPolicy();
//   p.AllowAttrs("href").OnElements("a");
//   p.AllowAttrs("dir").Matching(Direction).Globally();
//   p.AllowElements("p", "em");
//
// A policy known when the program is built is better compiled from a list of steps into constant
// tables (steps.h), which a Policy reads without building anything; building on such a policy
// still works, on a copy of its tables.
//
// Also the package's named value patterns. A rule refers to its pattern; the patterns live for
// the whole run and are compiled when a value first needs them.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pagewright_keywarden/version.h"
#include "scourwell/names.h"
#include "scourwell/pattern.h"

namespace htmltok {
struct Attribute;
}
namespace urlref {
struct URL;
}

namespace scourwell {

template <class... T>
concept texts = (std::convertible_to<const T&, std::string_view> && ...);

// The rule for one attribute: its value pattern, or none, which accepts every value.
struct attrPolicy {
  const Pattern* regexp = nullptr;
};

// A further check on URLs of one scheme; none lets every URL of the scheme pass.
struct urlPolicy {
  bool (*allow)(const urlref::URL&) = nullptr;
};

// Attribute name to rule.
using attrTable = nameTable<attrPolicy>;

// Everything a policy says about one element name, so that the pass learns it from one lookup
// per tag.
struct elementRule {
  // The element may be written. It is allowed as soon as it is named by AllowElements or
  // given an attribute rule by OnElements.
  bool allowed = false;
  // The element's own attribute rules, possibly none.
  attrTable attrs;
  // Written even when none of its attributes survive (only matters when it is allowed).
  bool standsWithoutAttrs = false;
  // Its whole content is dropped along with it (only matters when it is not allowed).
  bool skipsContent = false;
};

// What the sanitising pass reads of a policy: its switches, and its tables as views of storage
// that either a Policy's builder filled or the compiler laid out as constant data (steps.h).
// Every field zero is a policy that allows nothing.
struct policyView {
  // Some operation has built on the policy.
  bool initialized = false;
  bool allowDocType = false;
  bool addSpaces = false;
  // Every a, area and link that keeps an href carries "nofollow" in its rel.
  bool requireNoFollow = false;
  bool requireNoFollowFullyQualifiedLinks = false;
  bool addTargetBlankToFullyQualifiedLinks = false;
  // URL attributes are checked and rewritten in normal form.
  bool requireParseableURLs = false;
  // A URL without a scheme can pass the check.
  bool allowRelativeURLs = false;

  // Element name to its rule: whether it is allowed and with which attributes, whether it
  // stands without attributes, whether it skips its content. Names nothing was said about are
  // absent.
  nameTable<elementRule> elsAndAttrs;
  // Attribute rules for every allowed element.
  attrTable globalAttrs;
  // Lower-case scheme to its check.
  nameTable<urlPolicy> allowURLSchemes;
};

class attrList;
struct Policy;
struct policyStep;

// Collects attribute names and an optional pattern, then adds the rules to elements
// (OnElements) or to every element (Globally). One that is never completed changes nothing.
struct attrPolicyBuilder {
  Policy& p;
  std::vector<std::string> attrNames;  // lower-cased, in the order given
  const Pattern* regexp = nullptr;
  bool allowEmpty = false;

  // The pattern must outlive the policy; the package's patterns do.
  attrPolicyBuilder& Matching(const Pattern& re);

  template <class... Names>
  requires texts<Names...> Policy& OnElements(std::string_view first, const Names&... rest) {
    const std::string_view names[] = {first, std::string_view(rest)...};
    return onElements(names);
  }

  Policy& Globally();

 private:
  Policy& onElements(std::span<const std::string_view> names);
  friend Policy;
};

// A policy: its switches and tables (policyView) and the builder that fills them. A policy
// made from constant tables (a compiled one, see steps.h) reads them where they are until a
// builder operation changes it; that operation first copies them into storage of its own.
struct Policy : policyView {
  Policy() = default;
  // Reads the tables of `constant`, which must outlive the policy and every copy of it.
  explicit Policy(const policyView& constant) : policyView(constant) {}
  Policy(const Policy& other);
  Policy& operator=(const Policy& other);
  // The policy moved from is left with empty tables.
  Policy(Policy&& other) noexcept;
  Policy& operator=(Policy&& other) noexcept;
  ~Policy();

  // Starts a rule for the attributes (names lower-cased).
  template <class... Names>
  requires texts<Names...> attrPolicyBuilder AllowAttrs(std::string_view first,
                                                        const Names&... rest) {
    const std::string_view names[] = {first, std::string_view(rest)...};
    return allowAttrs(names);
  }

  // Allows the elements; rules they already have stay.
  template <class... Names>
  requires texts<Names...> Policy& AllowElements(std::string_view first, const Names&... rest) {
    const std::string_view names[] = {first, std::string_view(rest)...};
    return allowElements(names);
  }

  // Allows absolute URLs of the schemes and turns the URL check on.
  template <class... Names>
  requires texts<Names...> Policy& AllowURLSchemes(std::string_view first, const Names&... rest) {
    const std::string_view names[] = {first, std::string_view(rest)...};
    return allowURLSchemesOf(names);
  }

  // Gives the scheme (lower-cased) a further check, allowing it when it is not yet allowed.
  Policy& checkURLScheme(std::string_view scheme, urlPolicy check);

  // Rule bundles (helpers.cpp).
  void AllowStandardURLs();
  void AllowStandardAttributes();
  void AllowImages();
  void AllowLists();
  void AllowTables();

  // The default sets: the elements that stand without attributes (which matters once they are
  // allowed), and those whose content is skipped (which matters while they are not).
  void addDefaultElementsWithoutAttrs();
  void addDefaultSkipElementContent();

  // Runs the steps through the builder operations, in order (steps.h).
  void apply(std::span<const policyStep> steps);

  // The rule for the element `name` (lower-case), or none when the policy says nothing of it.
  // Defined here so that the pass's lookup for every tag is inlined: sanitising the HTML of
  // 3.8 MB of documents takes 103.5 million instructions so, 105.7 million with a call
  // (callgrind).
  const elementRule* ruleOf(std::string_view name) const {
    const auto found = elsAndAttrs.find(name);
    return found == elsAndAttrs.end() ? nullptr : &found->second;
  }
  // The element's rule when the element is allowed, else none.
  const elementRule* allowedElement(std::string_view name) const;

  // The sanitising pass (sanitize.cpp). `html` comes back unchanged when it is only white
  // space; otherwise only what the policy allows is written back, in one fixed form.
  std::string SanitizeBytes(std::string_view html) const;
  std::string sanitize(std::string_view html) const;
  // Fills `cleanAttrs` with the attributes of `elementName` that pass, URLs in normal form
  // and nofollow added where the policy asks for them.
  void sanitizeAttrs(std::string_view elementName, std::span<const htmltok::Attribute> attrs,
                     const attrTable& elementAttrs, attrList& cleanAttrs) const;
  // The URL in normal form when it may stay, nothing when it must go.
  std::optional<std::string> validURL(std::string_view rawurl) const;

 private:
  // The tables a builder fills (policy.cpp).
  struct builtTables;
  struct builtTablesDeleter {
    void operator()(builtTables* t) const;
  };

  attrPolicyBuilder allowAttrs(std::span<const std::string_view> names);
  Policy& allowElements(std::span<const std::string_view> names);
  Policy& allowURLSchemesOf(std::span<const std::string_view> schemes);
  // The tables, made the policy's own first if they are not; marks the policy built on.
  builtTables& ownTables();
  // Points the views at the built tables after a change.
  void viewBuiltTables();
  // The number of the rule for `name` in the built tables, made empty when there is none.
  std::size_t findOrAddRule(std::string_view name);
  elementRule& ruleAt(std::size_t rule);
  // Sets the attribute rule of the element rule numbered `rule`.
  void setElementAttr(std::size_t rule, std::string_view attr, const Pattern* regexp);
  void setGlobalAttr(std::string_view attr, const Pattern* regexp);
  friend attrPolicyBuilder;

  // None while the views show constant tables.
  std::unique_ptr<builtTables, builtTablesDeleter> built_;
};

// A policy with every switch off, no element allowed and the default sets of elements written
// without attributes and of elements whose content is skipped.
Policy NewPolicy();

// `s` with A-Z lower-cased; element, attribute and scheme names are ASCII.
std::string lowerASCII(std::string_view s);

// The named value patterns.
extern const Pattern CellAlign;
extern const Pattern CellVerticalAlign;
extern const Pattern Direction;
extern const Pattern ImageAlign;
extern const Pattern Integer;
extern const Pattern ISO8601;
extern const Pattern ListType;
extern const Pattern SpaceSeparatedTokens;
extern const Pattern Number;
extern const Pattern NumberOrPercent;
extern const Pattern Paragraph;

}  // namespace scourwell
