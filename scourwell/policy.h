// The sanitiser's policy: which elements survive, which attributes each may keep and with what
// values, which URL schemes links may use, and the switches of the sanitising pass. Policies are
// built by chained calls; their rules only grow:
//
//   Policy p = NewPolicy();
//   p.AllowAttrs("href").OnElements("a");
//   p.AllowAttrs("dir").Matching(Direction).Globally();
//   p.AllowElements("p", "em").AllowStandardURLs().AddTargetBlankToFullyQualifiedLinks();
//   if (!p.CheckPatterns().empty()) ...  // a pattern of the caller's own does not compile
//   std::string clean = p.SanitizeBytes(html);
//
// A policy the package knows when it is built is compiled from a list of steps into constant
// tables, which a Policy reads without building anything; building on such a policy still
// works, on a copy of its tables.
//
// Also the package's named value patterns. A rule refers to its pattern; the package's patterns
// decide values without compiling anything (pattern.h).
//
// Errors: the sanitiser has none by design. Every call here may throw std::bad_alloc when memory
// runs out, and nothing else, except where a call says so; a policy left by a throwing builder
// call holds the rules added before the throw. What fails closed is said at each call.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hugepage/buffer.h"
#include "pagewright_keywarden/version.h"
#include "scourwell/names.h"
#include "scourwell/pattern.h"

namespace htmltok {
struct Attribute;
}

namespace scourwell {

template <class... T>
concept texts = (std::convertible_to<const T&, std::string_view> && ...);

// The rule for one attribute: its value pattern, or none, which accepts every value.
struct attrPolicy {
  const Pattern* regexp = nullptr;
};

// The entry of an allowed scheme: every URL of the scheme may pass, with no further check.
struct urlPolicy {};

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

class attrList;
class Policy;
class pass;
class Sanitizer;
struct policyStep;

namespace internal {

// What the sanitising pass reads of a policy: its switches, and its tables as views of storage
// that either a Policy's builder filled or the compiler laid out as constant data (steps.h).
// Every field zero is a policy that allows nothing. The package's own: callers set the switches
// through the Policy's calls.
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

  // The rule for the element `name` (lower-case), or none when the policy says nothing of it.
  // Defined here so that the pass's lookup for every tag is inlined: sanitising the HTML of
  // 3.8 MB of documents takes 103.5 million instructions so, 105.7 million with a call
  // (callgrind).
  const elementRule* ruleOf(std::string_view name) const {
    const auto found = elsAndAttrs.find(name);
    return found == elsAndAttrs.end() ? nullptr : &found->second;
  }
};

// The package's way into a policy: its tables, the step runner, the internal calls (access.h).
struct policyAccess;

}  // namespace internal

// Collects attribute names and an optional pattern, then adds the rules to elements
// (OnElements) or to every element (Globally). One that is never completed changes nothing. It
// refers to its policy and lives for one chained call.
class attrPolicyBuilder {
 public:
  // The pattern must outlive the policy; the package's patterns do. A pattern that does not
  // compile fails closed: it accepts no value (Policy::CheckPatterns finds it).
  attrPolicyBuilder& Matching(const Pattern& re);

  template <class... Names>
  requires texts<Names...> Policy& OnElements(std::string_view first, const Names&... rest) {
    const std::string_view names[] = {first, std::string_view(rest)...};
    return onElements(names);
  }

  Policy& Globally();

 private:
  explicit attrPolicyBuilder(Policy& p) : p(p) {}
  Policy& onElements(std::span<const std::string_view> names);
  friend Policy;

  Policy& p;
  std::vector<std::string> attrNames;  // lower-cased, in the order given
  const Pattern* regexp = nullptr;
};

// A pattern of a policy's rules that RE2 cannot compile, and RE2's reason.
struct PatternError {
  std::string pattern;
  std::string error;
};

// A policy: its switches and tables and the builder calls that fill them. A policy made from
// constant tables (a compiled one) reads them where they are until a builder call changes it;
// that call first copies them into storage of its own. A policy with every field zero (a
// default-constructed one) allows nothing and is ready for every call. Policies are values:
// copies are independent, and one policy may serve any number of threads at once once it is
// no longer built on.
class Policy : private internal::policyView {
 public:
  Policy() = default;
  Policy(const Policy& other);
  Policy& operator=(const Policy& other);
  // The policy moved from is left with empty tables.
  Policy(Policy&& other) noexcept;
  Policy& operator=(Policy&& other) noexcept;
  ~Policy();

  // ---- Rules ----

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

  // Allows absolute URLs of the schemes and turns the URL check on (RequireParseableURLs).
  template <class... Names>
  requires texts<Names...> Policy& AllowURLSchemes(std::string_view first, const Names&... rest) {
    const std::string_view names[] = {first, std::string_view(rest)...};
    return allowURLSchemesOf(names);
  }

  // Rule bundles (helpers.h says what each allows).
  Policy& AllowStandardURLs();
  Policy& AllowStandardAttributes();
  Policy& AllowImages();
  Policy& AllowLists();
  Policy& AllowTables();

  // ---- Switches: each sets its switch to `on` ----

  // Every a, area and link element that keeps an href gets "nofollow" in its rel (appended to
  // each rel that lacks it, or a rel of its own).
  Policy& RequireNoFollow(bool on = true);
  // The same, only for those whose href has a host (an absolute URL such as "https://h/p", or
  // "//h/p"); links within the site stay as they are. RequireNoFollow covers these too.
  Policy& RequireNoFollowFullyQualifiedLinks(bool on = true);
  // Every a and area element whose href has a host gets target="_blank" (in place of the value
  // of any target it keeps) and "noopener" in its rel, so that the page it opens cannot reach
  // back into this one.
  Policy& AddTargetBlankToFullyQualifiedLinks(bool on = true);
  // Each tag the pass drops is replaced by one space, so that the words on either side stay
  // apart; nothing is written inside an element whose content is dropped.
  Policy& AddSpaces(bool on = true);
  // Doctypes are kept instead of dropped, written as "<!DOCTYPE", a space, the doctype's name
  // as the tokenizer reads it (lower-cased, and escaped as text is), then ">"; what follows
  // the name in the source (public and system identifiers) is not kept.
  Policy& AllowDocType(bool on = true);
  // The URL attributes (href of a, area and link; cite of blockquote and q; src of img and
  // script) are checked and written in normal form: a URL that does not parse, has a scheme
  // the policy does not allow, or holds a space, tab or line feed is dropped. Off, they are not
  // checked at all, whatever the schemes allowed: turn it off only for HTML you trust.
  Policy& RequireParseableURLs(bool on = true);
  // A URL without a scheme can pass the check.
  Policy& AllowRelativeURLs(bool on = true);

  // ---- Checking and use ----

  // Compiles every pattern of the policy's rules that has no matcher of its own (the package's
  // patterns have one and always compile) and gives those RE2 rejects, each once; none when all
  // compile. RE2 prints nothing. A pattern that does not compile fails closed: it accepts no
  // value, so its attribute is dropped unless another rule lets it through.
  std::vector<PatternError> CheckPatterns() const;

  // The sanitising pass. `html` comes back unchanged when it is only white space (Unicode
  // White_Space); otherwise only what the policy allows is written back, in one fixed form
  // (sanitize.h describes it). Fails closed: when the tokenizer reports a failure other than
  // the end of the input, the result is empty. Any bytes are input: invalid UTF-8, NUL and
  // unbalanced markup are not errors.
  std::string SanitizeBytes(std::string_view html) const;

 private:
  friend attrPolicyBuilder;
  friend pass;
  friend Sanitizer;
  friend internal::policyAccess;

  // Reads the tables of `constant`, which must outlive the policy and every copy of it.
  explicit Policy(const internal::policyView& constant) : policyView(constant) {}

  // The tables a builder fills (policy.cpp).
  struct builtTables;
  struct builtTablesDeleter {
    void operator()(builtTables* t) const;
  };

  attrPolicyBuilder allowAttrs(std::span<const std::string_view> names);
  Policy& allowElements(std::span<const std::string_view> names);
  Policy& allowURLSchemesOf(std::span<const std::string_view> schemes);

  // The default sets: the elements that stand without attributes (which matters once they are
  // allowed), and those whose content is skipped (which matters while they are not).
  void addDefaultElementsWithoutAttrs();
  void addDefaultSkipElementContent();

  // Runs the steps through the builder operations, in order (steps.h).
  void apply(std::span<const policyStep> steps);

  // The element's rule when the element is allowed, else none.
  const elementRule* allowedElement(std::string_view name) const;

  // SanitizeBytes into a buffer of `memory` (sanitize.cpp).
  hugepage::Buffer sanitizeBytes(std::string_view html, hugepage::Memory& memory) const;
  // Fills `cleanAttrs` with the attributes of `elementName` that pass, URLs in normal form
  // and rel and target added where the policy asks for them.
  void sanitizeAttrs(std::string_view elementName, std::span<const htmltok::Attribute> attrs,
                     const attrTable& elementAttrs, attrList& cleanAttrs) const;
  // What the URL check makes of a value: it goes, it stays as written (already in normal form),
  // or it stays as `normal`, which checkURL then fills.
  enum class urlVerdict { drop, keep, rewrite };
  urlVerdict checkURL(std::string_view rawurl, std::string& normal) const;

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

  // None while the views show constant tables.
  std::unique_ptr<builtTables, builtTablesDeleter> built_;
};

// A policy with every switch off, no element allowed and the default sets of elements written
// without attributes and of elements whose content is skipped. Reads constant tables: it
// allocates nothing and cannot throw.
Policy NewPolicy();

// The named value patterns (patterns.cpp).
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
