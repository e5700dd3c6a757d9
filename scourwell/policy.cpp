// The policy record's builder operations, switches and storage, the run of a list of steps
// through them, and the check of its patterns.
#include "scourwell/policy.h"

#include <deque>
#include <set>
#include <vector>

#include "bytewise/ascii.h"
#include "scourwell/access.h"
#include "scourwell/charclass.h"
#include "scourwell/steps.h"

namespace scourwell {

using internal::policyView;

namespace {

// `s` with A-Z lower-cased; element, attribute and scheme names are ASCII.
std::string lowerASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = bytewise::ToLower(c);
  return out;
}

// `name` itself when it holds no upper-case letter, as the names a policy is built from almost
// always do; else its lower-cased copy, kept in `buf`.
std::string_view lowered(std::string_view name, std::string& buf) {
  // The result views either the caller's text or `buf`, so it must be used before the next call
  // with the same `buf`. The loops in this file look up or copy each name before they go on.
  if (charclass::allOf(name, [](char c) { return !bytewise::IsUpper(c); })) return name;
  buf = lowerASCII(name);
  return buf;
}

}  // namespace

// A builder's storage. Element rules view their attribute tables here; every change refreshes
// the views it may have moved.
struct Policy::builtTables {
  // A rule and its attribute map share one number across `elements` and `elementAttrs`, so both
  // must grow together, and a new name must take the last place.
  nameMap<elementRule> elements;
  // The attribute rules of each element rule, in the order of `elements`.
  std::deque<nameMap<attrPolicy>> elementAttrs;
  nameMap<attrPolicy> global;
  nameMap<urlPolicy> schemes;
};

void Policy::builtTablesDeleter::operator()(builtTables* t) const {
  delete t;
}

// The base copy brings over the switches and views that may still point into the other policy's
// storage. built_ is empty at this point, so ownTables copies through those views and then points
// them at the new tables.
Policy::Policy(const Policy& other) : policyView(other) {
  // The views show the other policy's storage or constant tables; the first are copied.
  if (other.built_) ownTables();
}

Policy& Policy::operator=(const Policy& other) {
  // The copy is complete before the move assignment touches this policy, so a failed allocation
  // leaves it as it was.
  if (this != &other) *this = Policy(other);
  return *this;
}

// Moving built_ hands over the pointer and leaves the tables at their address, so the copied views
// stay valid. The other policy's views are emptied because it no longer owns what they show; its
// switches keep their values.
Policy::Policy(Policy&& other) noexcept : policyView(other), built_(std::move(other.built_)) {
  other.elsAndAttrs = {};
  other.globalAttrs = {};
  other.allowURLSchemes = {};
}

Policy& Policy::operator=(Policy&& other) noexcept {
  // Without this test a self-move would reach the lines below and empty the policy's own views.
  if (this == &other) return *this;
  static_cast<policyView&>(*this) = other;
  built_ = std::move(other.built_);
  other.elsAndAttrs = {};
  other.globalAttrs = {};
  other.allowURLSchemes = {};
  return *this;
}

Policy::~Policy() = default;

Policy::builtTables& Policy::ownTables() {
  initialized = true;
  // From the second call on the tables already belong to this policy, so builder calls can ask for
  // them freely and pay for the copy once.
  if (built_) return *built_;
  built_.reset(new builtTables);
  builtTables& t = *built_;
  // Room for the default sets and a few more, as most policies start from them.
  t.elements.reserve(elsAndAttrs.size() + 8);
  // One attribute map is appended for each element in view order, which gives both the same
  // number.
  for (const auto& [name, rule] : elsAndAttrs) {
    nameMap<attrPolicy>& attrs = t.elementAttrs.emplace_back();
    for (const auto& [attr, attrRule] : rule.attrs)
      attrs[attr] = attrRule;
    elementRule& copy = t.elements[name];
    copy = rule;
    // The assignment above also copied a view of the source's attributes; this replaces it with
    // the policy's own. It is taken once the map is full, since adding entries may move them.
    copy.attrs = attrs.view();
  }
  for (const auto& [attr, rule] : globalAttrs)
    t.global[attr] = rule;
  for (const auto& [scheme, check] : allowURLSchemes)
    t.schemes[scheme] = check;
  // This must come last: the loops above read the old tables through the same views.
  viewBuiltTables();
  return t;
}

// Refreshes the three outer views only. The attribute view inside an element rule is refreshed by
// setElementAttr.
void Policy::viewBuiltTables() {
  elsAndAttrs = built_->elements.view();
  globalAttrs = built_->global.view();
  allowURLSchemes = built_->schemes.view();
}

// Returns a number because a reference could be left behind when a later name moves the rules.
// With three rules present, a new name gets number 3 and an empty attribute map; a known name gets
// its existing number.
std::size_t Policy::findOrAddRule(std::string_view name) {
  builtTables& t = ownTables();
  const auto [rule, added] = t.elements.try_emplace(name);
  if (added) {
    t.elementAttrs.emplace_back();
    viewBuiltTables();
  }
  return static_cast<std::size_t>(rule - t.elements.begin());
}

// Needs built tables and a number from findOrAddRule. The reference holds only until another rule
// is added.
elementRule& Policy::ruleAt(std::size_t rule) {
  return built_->elements.valueAt(rule);
}

void Policy::setElementAttr(std::size_t rule, std::string_view attr, const Pattern* regexp) {
  nameMap<attrPolicy>& attrs = built_->elementAttrs[rule];
  // A later rule for the same attribute of the same element replaces the earlier one. Allowing
  // "dir" with a pattern and then again without one leaves it accepting every value.
  attrs[attr] = attrPolicy{regexp};
  ruleAt(rule).attrs = attrs.view();
}

void Policy::setGlobalAttr(std::string_view attr, const Pattern* regexp) {
  ownTables().global[attr] = attrPolicy{regexp};
  viewBuiltTables();
}

attrPolicyBuilder& attrPolicyBuilder::Matching(const Pattern& re) {
  // Only the address is kept. The pattern covers all attributes named in the chain, and a second
  // call replaces the first.
  regexp = &re;
  return *this;
}

Policy& attrPolicyBuilder::onElements(std::span<const std::string_view> names) {
  std::string buf;
  for (std::string_view name : names) {
    const std::size_t rule = p.findOrAddRule(lowered(name, buf));
    // Giving attributes to an element also allows the element, even if it was known before only
    // for skipping its content.
    p.ruleAt(rule).allowed = true;
    for (const std::string& attr : attrNames)
      p.setElementAttr(rule, attr, regexp);
  }
  return p;
}

// Adds attribute rules without allowing any element.
Policy& attrPolicyBuilder::Globally() {
  for (const std::string& attr : attrNames)
    p.setGlobalAttr(attr, regexp);
  return p;
}

// Gives null both for an unknown name and for one whose rule merely records a default, such as
// skipped content.
const elementRule* Policy::allowedElement(std::string_view name) const {
  const elementRule* rule = ruleOf(name);
  return rule != nullptr && rule->allowed ? rule : nullptr;
}

// Marks the policy as built on but leaves its tables alone; they are copied when OnElements or
// Globally adds the rules. The names are stored as strings because `buf` is reused for each one.
attrPolicyBuilder Policy::allowAttrs(std::span<const std::string_view> names) {
  initialized = true;
  attrPolicyBuilder b(*this);
  b.attrNames.reserve(names.size());
  std::string buf;
  for (std::string_view name : names)
    b.attrNames.emplace_back(lowered(name, buf));
  return b;
}

Policy& Policy::allowElements(std::span<const std::string_view> names) {
  std::string buf;
  for (std::string_view name : names)
    ruleAt(findOrAddRule(lowered(name, buf))).allowed = true;
  return *this;
}

Policy& Policy::allowURLSchemesOf(std::span<const std::string_view> schemes) {
  builtTables& t = ownTables();
  requireParseableURLs = true;
  std::string buf;
  for (std::string_view scheme : schemes)
    t.schemes[lowered(scheme, buf)] = urlPolicy{};
  // Adding schemes may have moved their storage, so the view is renewed after the loop.
  viewBuiltTables();
  return *this;
}

void Policy::addDefaultElementsWithoutAttrs() {
  // The step runs through apply, like any list of steps. It marks the elements without allowing
  // them.
  const policyStep step = standWithoutAttrs(kElementsWithoutAttrs);
  apply({&step, 1});
}

void Policy::addDefaultSkipElementContent() {
  const policyStep step = skipContent(kSkipContentElements);
  apply({&step, 1});
}

namespace {

// The names of a list, each a view of the list.
std::vector<std::string_view> namesOf(nameList list) {
  // Holds views, not copies of the text. The callers pass the vector as a temporary, which lives
  // until the builder call has returned.
  std::vector<std::string_view> names;
  for (std::string_view n : list)
    names.push_back(n);
  return names;
}

}  // namespace

void Policy::apply(std::span<const policyStep> steps) {
  // The operations runSteps calls, as this policy's builder calls; they take the names as
  // spans.
  struct builder {
    Policy& p;

    struct attrRule {
      attrPolicyBuilder b;
      void Matching(const Pattern& re) { b.Matching(re); }
      void OnElements(nameList elements) { b.onElements(namesOf(elements)); }
      void Globally() { b.Globally(); }
    };

    // Sets the flag alone; no tables are copied.
    void markBuilt() { p.initialized = true; }
    void AllowElements(nameList elements) { p.allowElements(namesOf(elements)); }
    attrRule AllowAttrs(nameList attrs) { return {p.allowAttrs(namesOf(attrs))}; }
    void AllowURLSchemes(nameList schemes) { p.allowURLSchemesOf(namesOf(schemes)); }
    void addElementsWithoutAttrs(nameList elements) {
      // New names get a rule with `allowed` still false, so this neither allows an element nor
      // takes that back.
      std::string buf;
      for (std::string_view name : elements)
        p.ruleAt(p.findOrAddRule(lowered(name, buf))).standsWithoutAttrs = true;
    }
    void addSkipElementContent(nameList elements) {
      std::string buf;
      for (std::string_view name : elements)
        p.ruleAt(p.findOrAddRule(lowered(name, buf))).skipsContent = true;
    }
    void RequireParseableURLs() { p.RequireParseableURLs(); }
    void AllowRelativeURLs() { p.AllowRelativeURLs(); }
    void RequireNoFollow() { p.RequireNoFollow(); }
  };
  builder b{*this};
  runSteps(b, steps);
}

Policy& Policy::RequireNoFollow(bool on) {
  // The switches live in the policy itself, so setting one copies no table and leaves
  // `initialized` as it is.
  requireNoFollow = on;
  return *this;
}

Policy& Policy::RequireNoFollowFullyQualifiedLinks(bool on) {
  requireNoFollowFullyQualifiedLinks = on;
  return *this;
}

Policy& Policy::AddTargetBlankToFullyQualifiedLinks(bool on) {
  addTargetBlankToFullyQualifiedLinks = on;
  return *this;
}

Policy& Policy::AddSpaces(bool on) {
  addSpaces = on;
  return *this;
}

Policy& Policy::AllowDocType(bool on) {
  allowDocType = on;
  return *this;
}

Policy& Policy::RequireParseableURLs(bool on) {
  // The last call wins: allowing a scheme turns this on, and passing false afterwards turns it off
  // again.
  requireParseableURLs = on;
  return *this;
}

Policy& Policy::AllowRelativeURLs(bool on) {
  allowRelativeURLs = on;
  return *this;
}

std::vector<PatternError> Policy::CheckPatterns() const {
  // Patterns are told apart by address. One shared by many rules is checked once, while two
  // objects with the same text are each reported.
  std::set<const Pattern*> seen;
  std::vector<PatternError> errors;
  const auto check = [&](const attrTable& rules) {
    for (const auto& [attr, rule] : rules) {
      // A rule without a pattern has nothing to compile, and a failed insert means the pattern was
      // checked before.
      if (rule.regexp == nullptr || !seen.insert(rule.regexp).second) continue;
      std::string error = rule.regexp->Error();
      // The source text is copied, so the errors can outlive the policy and its patterns.
      if (!error.empty()) errors.push_back({std::string(rule.regexp->Source()), std::move(error)});
    }
  };
  check(globalAttrs);
  for (const auto& [name, rule] : elsAndAttrs)
    check(rule.attrs);
  return errors;
}

Policy NewPolicy() {
  // As with UGCPolicy, the result views constant tables and gets storage of its own at its first
  // added rule.
  return internal::policyAccess::fromConstant(compiledPolicy<kNewPolicy>::view);
}

}  // namespace scourwell
