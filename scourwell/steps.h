// A policy's construction written as data: a list of steps, each one builder operation (allow
// these elements, these attributes on those elements, ...). One interpreter (runSteps) reads a
// list and calls the operations its steps name on a builder: at run time a Policy's builder
// (Policy::apply), at compile time a policySketch, which the compiler then lays out as constant
// tables (compiledPolicy) that a Policy reads where they are. A fresh process makes its policy
// once per request, with none of the builder's code or data in any cache: building the UGC
// policy there took 52 microseconds of CPU and 10 page faults, 81,000 instructions; getting the
// compiled one takes 5 microseconds and 1 page fault, a copy of 80 bytes (bench/startup_phases,
// callgrind).
//
//   inline constexpr policyStep kSteps[] = {
//       bundle(kNewPolicy),
//       allowElements("p em"),
//       attrsOn("href", "a"),
//       attrsGlobally("dir", Direction),
//   };
//   Policy p = internal::policyAccess::fromConstant(compiledPolicy<kSteps>::view);
//
// Names are separated by spaces. Compiled lists must give them in lower case; the builder
// lower-cases them as it always does.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "scourwell/names.h"
#include "scourwell/pattern.h"
#include "scourwell/policy.h"

namespace scourwell {

// Switches a step can turn on.
inline constexpr unsigned kParseableURLs = 1;  // requireParseableURLs
inline constexpr unsigned kRelativeURLs = 2;   // allowRelativeURLs
inline constexpr unsigned kNoFollow = 4;       // requireNoFollow

struct policyStep {
  enum class op : unsigned char {
    allowElements,      // AllowElements(names)
    attrsOnElements,    // AllowAttrs(attrs).Matching(regexp).OnElements(names)
    attrsGlobally,      // AllowAttrs(attrs).Matching(regexp).Globally()
    urlSchemes,         // AllowURLSchemes(names)
    standWithoutAttrs,  // names join the elements written without attributes
    skipContent,        // names join the elements whose content is skipped
    switchOn,           // the switches are set
    bundle,             // the steps of another list
  };
  op what = op::allowElements;
  std::string_view attrs;           // attribute names
  const Pattern* regexp = nullptr;  // none accepts every value
  std::string_view names;           // element names or schemes
  unsigned switches = 0;
  std::span<const policyStep> steps;
  // The step names a pattern: `regexp` is set. Read in place of comparing `regexp` with null,
  // which GCC with AddressSanitizer does not take as a constant expression for a global pattern.
  bool hasPattern = false;
};

constexpr policyStep allowElements(std::string_view elements) {
  return {policyStep::op::allowElements, {}, nullptr, elements, 0, {}, false};
}
constexpr policyStep attrsOn(std::string_view attrs, std::string_view elements) {
  return {policyStep::op::attrsOnElements, attrs, nullptr, elements, 0, {}, false};
}
constexpr policyStep attrsOn(std::string_view attrs, const Pattern& re, std::string_view elements) {
  return {policyStep::op::attrsOnElements, attrs, &re, elements, 0, {}, true};
}
constexpr policyStep attrsGlobally(std::string_view attrs, const Pattern& re) {
  return {policyStep::op::attrsGlobally, attrs, &re, {}, 0, {}, true};
}
constexpr policyStep urlSchemes(std::string_view schemes) {
  return {policyStep::op::urlSchemes, {}, nullptr, schemes, 0, {}, false};
}
constexpr policyStep standWithoutAttrs(std::string_view elements) {
  return {policyStep::op::standWithoutAttrs, {}, nullptr, elements, 0, {}, false};
}
constexpr policyStep skipContent(std::string_view elements) {
  return {policyStep::op::skipContent, {}, nullptr, elements, 0, {}, false};
}
constexpr policyStep switchOn(unsigned switches) {
  return {policyStep::op::switchOn, {}, nullptr, {}, switches, {}, false};
}
constexpr policyStep bundle(std::span<const policyStep> steps) {
  return {policyStep::op::bundle, {}, nullptr, {}, 0, steps, false};
}

// The names of a step's list, which are separated by spaces, one by one.
class nameList {
 public:
  constexpr explicit nameList(std::string_view list) : list_(list) {}

  class iterator {
   public:
    constexpr iterator(std::string_view list, std::size_t at) : list_(list), at_(at) { settle(); }
    constexpr std::string_view operator*() const { return list_.substr(at_, end_ - at_); }
    constexpr iterator& operator++() {
      at_ = end_;
      settle();
      return *this;
    }
    constexpr bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    // Moves past the spaces at `at_` and finds the end of the name there.
    constexpr void settle() {
      while (at_ < list_.size() && list_[at_] == ' ')
        ++at_;
      end_ = at_;
      while (end_ < list_.size() && list_[end_] != ' ')
        ++end_;
    }
    std::string_view list_;
    std::size_t at_;
    std::size_t end_ = 0;
  };

  constexpr iterator begin() const { return {list_, 0}; }
  constexpr iterator end() const { return {list_, list_.size()}; }

 private:
  std::string_view list_;
};

// The one reading of a list of steps: each step becomes the builder operation it names, called
// on `b` in order. At run time `b` is a Policy's builder (Policy::apply), at compile time a
// policySketch (compiledPolicy); each offers the operations called here under the names of
// Policy's builder calls, taking the names as lists, plus the two default sets' additions and
// markBuilt.
template <class Builder>
constexpr void runSteps(Builder& b, std::span<const policyStep> steps) {
  using op = policyStep::op;
  for (const policyStep& step : steps) {
    // Every step but a switch marks the policy built on, even one whose list is empty.
    if (step.what != op::switchOn) b.markBuilt();
    const nameList names(step.names);
    const nameList attrs(step.attrs);
    switch (step.what) {
      case op::allowElements:
        b.AllowElements(names);
        break;
      case op::attrsOnElements: {
        auto rule = b.AllowAttrs(attrs);
        if (step.hasPattern) rule.Matching(*step.regexp);
        rule.OnElements(names);
        break;
      }
      case op::attrsGlobally: {
        auto rule = b.AllowAttrs(attrs);
        if (step.hasPattern) rule.Matching(*step.regexp);
        rule.Globally();
        break;
      }
      case op::urlSchemes:
        b.AllowURLSchemes(names);
        break;
      case op::standWithoutAttrs:
        b.addElementsWithoutAttrs(names);
        break;
      case op::skipContent:
        b.addSkipElementContent(names);
        break;
      case op::switchOn:
        if ((step.switches & kParseableURLs) != 0) b.RequireParseableURLs();
        if ((step.switches & kRelativeURLs) != 0) b.AllowRelativeURLs();
        if ((step.switches & kNoFollow) != 0) b.RequireNoFollow();
        break;
      case op::bundle:
        runSteps(b, step.steps);
        break;
    }
  }
}

// The default sets of every new policy.
inline constexpr std::string_view kElementsWithoutAttrs =
    "abbr acronym article aside audio b bdi blockquote body br button canvas caption center cite "
    "code col colgroup datalist dd del details dfn div dl dt em fieldset figcaption figure footer "
    "h1 h2 h3 h4 h5 h6 head header hgroup hr html i ins kbd li mark marquee nav ol optgroup option "
    "p pre q rp rt ruby s samp section select small span strike strong style sub summary sup svg "
    "table tbody td textarea tfoot th thead title time tr tt u ul var video wbr";
inline constexpr std::string_view kSkipContentElements =
    "frame frameset iframe noembed noframes noscript nostyle object script style title";

// What NewPolicy makes.
inline constexpr policyStep kNewPolicy[] = {
    standWithoutAttrs(kElementsWithoutAttrs),
    skipContent(kSkipContentElements),
};

// ---- Compiling a list of steps into constant tables ----

namespace compile {

// The policy as the steps leave it, in arrays of fixed size: constant evaluation can keep
// nothing it allocates.
inline constexpr std::size_t kMaxElements = 128;
inline constexpr std::size_t kMaxAttrs = 16;  // per element, and global
inline constexpr std::size_t kMaxSchemes = 16;

struct attrSketch {
  std::string_view name;
  const Pattern* regexp = nullptr;
};

struct elementSketch {
  std::string_view name;
  bool allowed = false;
  bool standsWithoutAttrs = false;
  bool skipsContent = false;
  std::array<attrSketch, kMaxAttrs> attrs{};
  std::size_t attrCount = 0;
};

constexpr bool isLowerName(std::string_view name) {
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') return false;
  }
  return true;
}

// The index of `name` among the first `count` of `names`, or `count` itself after adding it;
// nothing is added past `max`, and `fits` records that and any name not in lower case.
template <class T, std::size_t N, class NameOf>
constexpr std::size_t findOrAdd(std::array<T, N>& items, std::size_t& count, std::string_view name,
                                NameOf nameOf, bool& fits) {
  fits = fits && isLowerName(name);
  for (std::size_t i = 0; i < count; ++i) {
    if (sameName(nameOf(items[i]), name)) return i;
  }
  if (count == N) {
    fits = false;
    return N - 1;  // overwritten harmlessly; the sketch is rejected anyway
  }
  nameOf(items[count]) = name;
  return count++;
}

constexpr std::string_view& attrName(attrSketch& a) {
  return a.name;
}
constexpr std::string_view& elementName(elementSketch& e) {
  return e.name;
}
constexpr std::string_view& schemeName(std::string_view& s) {
  return s;
}

constexpr void setAttr(std::array<attrSketch, kMaxAttrs>& attrs, std::size_t& count,
                       std::string_view name, const Pattern* regexp, bool& fits) {
  attrs[findOrAdd(attrs, count, name, attrName, fits)].regexp = regexp;
}

struct policySketch;

// A rule for attributes being made on a sketch, as attrPolicyBuilder makes one on a Policy.
struct attrRuleSketch {
  policySketch& s;
  nameList attrs;
  const Pattern* regexp = nullptr;

  constexpr void Matching(const Pattern& re) { regexp = &re; }
  constexpr void OnElements(nameList elements);
  constexpr void Globally();
};

// The builder runSteps drives at compile time: the operations do to these arrays what Policy's
// builder calls do to its tables.
struct policySketch {
  internal::policyView switches;  // its tables unused
  std::array<elementSketch, kMaxElements> elements{};
  std::size_t elementCount = 0;
  std::array<attrSketch, kMaxAttrs> global{};
  std::size_t globalCount = 0;
  std::array<std::string_view, kMaxSchemes> schemes{};
  std::size_t schemeCount = 0;
  // Every name was lower case and every table within its size.
  bool fits = true;

  constexpr void markBuilt() { switches.initialized = true; }
  constexpr void AllowElements(nameList names) {
    for (std::string_view n : names)
      element(n).allowed = true;
  }
  constexpr attrRuleSketch AllowAttrs(nameList attrs) { return {*this, attrs}; }
  constexpr void AllowURLSchemes(nameList names) {
    switches.requireParseableURLs = true;
    for (std::string_view n : names)
      findOrAdd(schemes, schemeCount, n, schemeName, fits);
  }
  constexpr void addElementsWithoutAttrs(nameList names) {
    for (std::string_view n : names)
      element(n).standsWithoutAttrs = true;
  }
  constexpr void addSkipElementContent(nameList names) {
    for (std::string_view n : names)
      element(n).skipsContent = true;
  }
  constexpr void RequireParseableURLs() { switches.requireParseableURLs = true; }
  constexpr void AllowRelativeURLs() { switches.allowRelativeURLs = true; }
  constexpr void RequireNoFollow() { switches.requireNoFollow = true; }

  constexpr elementSketch& element(std::string_view name) {
    return elements[findOrAdd(elements, elementCount, name, elementName, fits)];
  }
};

constexpr void attrRuleSketch::OnElements(nameList elements) {
  for (std::string_view n : elements) {
    elementSketch& e = s.element(n);
    e.allowed = true;
    for (std::string_view a : attrs)
      setAttr(e.attrs, e.attrCount, a, regexp, s.fits);
  }
}

constexpr void attrRuleSketch::Globally() {
  for (std::string_view a : attrs)
    setAttr(s.global, s.globalCount, a, regexp, s.fits);
}

constexpr policySketch sketchOf(std::span<const policyStep> steps) {
  policySketch s;
  runSteps(s, steps);
  return s;
}

// The sizes of the constant tables.
struct tableSizes {
  std::size_t elements = 0;
  std::size_t elementAttrs = 0;      // all element attribute tables together
  std::size_t elementAttrSlots = 0;  // and their indexes
  std::size_t global = 0;
  std::size_t schemes = 0;
};

constexpr tableSizes sizesOf(const policySketch& s) {
  tableSizes z{s.elementCount, 0, 0, s.globalCount, s.schemeCount};
  for (std::size_t i = 0; i < s.elementCount; ++i) {
    z.elementAttrs += s.elements[i].attrCount;
    z.elementAttrSlots += indexSizeFor(s.elements[i].attrCount);
  }
  return z;
}

// The tables that hold no views: every element's attribute rules back to back with their
// indexes, the global rules and the schemes.
template <tableSizes Z>
struct leafTables {
  std::array<nameEntry<attrPolicy>, Z.elementAttrs> elementAttrs{};
  std::array<nameSlot, Z.elementAttrSlots> elementAttrSlots{};
  constNameTable<attrPolicy, Z.global> global;
  constNameTable<urlPolicy, Z.schemes> schemes;
};

template <tableSizes Z>
constexpr std::array<nameEntry<attrPolicy>, Z.global> globalEntries(const policySketch& s) {
  std::array<nameEntry<attrPolicy>, Z.global> out{};
  for (std::size_t i = 0; i < Z.global; ++i)
    out[i] = {s.global[i].name, attrPolicy{s.global[i].regexp}};
  return out;
}

template <tableSizes Z>
constexpr std::array<nameEntry<urlPolicy>, Z.schemes> schemeEntries(const policySketch& s) {
  std::array<nameEntry<urlPolicy>, Z.schemes> out{};
  for (std::size_t i = 0; i < Z.schemes; ++i)
    out[i] = {s.schemes[i], urlPolicy{}};
  return out;
}

template <tableSizes Z>
constexpr leafTables<Z> layOutLeaves(const policySketch& s) {
  leafTables<Z> t{{},
                  {},
                  constNameTable<attrPolicy, Z.global>(globalEntries<Z>(s)),
                  constNameTable<urlPolicy, Z.schemes>(schemeEntries<Z>(s))};
  std::size_t entry = 0;
  std::size_t slot = 0;
  for (std::size_t i = 0; i < s.elementCount; ++i) {
    const elementSketch& e = s.elements[i];
    const std::span<nameSlot> index =
        std::span<nameSlot>(t.elementAttrSlots).subspan(slot, indexSizeFor(e.attrCount));
    for (std::size_t a = 0; a < e.attrCount; ++a) {
      t.elementAttrs[entry + a] = {e.attrs[a].name, attrPolicy{e.attrs[a].regexp}};
      if (!index.empty()) placeName(index, e.attrs[a].name, a);
    }
    entry += e.attrCount;
    slot += index.size();
  }
  return t;
}

// The element table, whose rules view their attribute tables in `leaves`.
template <tableSizes Z>
constexpr std::array<nameEntry<elementRule>, Z.elements> elementEntries(
    const policySketch& s, const leafTables<Z>& leaves) {
  std::array<nameEntry<elementRule>, Z.elements> out{};
  std::size_t entry = 0;
  std::size_t slot = 0;
  for (std::size_t i = 0; i < Z.elements; ++i) {
    const elementSketch& e = s.elements[i];
    const std::size_t slots = indexSizeFor(e.attrCount);
    const attrTable attrs(std::span(leaves.elementAttrs).subspan(entry, e.attrCount),
                          std::span(leaves.elementAttrSlots).subspan(slot, slots));
    out[i] = {e.name, elementRule{e.allowed, attrs, e.standsWithoutAttrs, e.skipsContent}};
    entry += e.attrCount;
    slot += slots;
  }
  return out;
}

}  // namespace compile

// The policy that `Steps` (an array of policySteps with static storage) build, as constant
// tables; `view` is what a Policy reads. Only `view` and the tables it points into are kept in
// the program.
template <const auto& Steps>
struct compiledPolicy {
  static constexpr compile::tableSizes sizes = compile::sizesOf(compile::sketchOf(Steps));
  static_assert(compile::sketchOf(Steps).fits,
                "a compiled policy's names must be lower case and its tables within the sizes "
                "of compile::policySketch");

  static constexpr compile::leafTables<sizes> leaves =
      compile::layOutLeaves<sizes>(compile::sketchOf(Steps));
  static constexpr constNameTable<elementRule, sizes.elements> elements{
      compile::elementEntries<sizes>(compile::sketchOf(Steps), leaves)};

  static constexpr internal::policyView view = [] {
    internal::policyView v = compile::sketchOf(Steps).switches;
    v.elsAndAttrs = elements.view();
    v.globalAttrs = leaves.global.view();
    v.allowURLSchemes = leaves.schemes.view();
    return v;
  }();
};

}  // namespace scourwell
