// Looking up an element name's facts in the policy's tables, on a miss of the cache.
#include "scourwell/elements.h"

#include <algorithm>

namespace scourwell {

namespace {

bool isScriptOrStyle(std::string_view name) {
  if (name.size() == 6) return ascii::equalFold(name, "script");
  return name.size() == 5 && ascii::equalFold(name, "style");
}

}  // namespace

elementFacts elementCache::factsOf(std::string_view name) const {
  elementFacts f;
  const auto el = p_.elsAndAttrs.find(name);
  if (el != p_.elsAndAttrs.end()) {
    f.rules = &el->second;
    f.standsWithoutAttrs = p_.setOfElementsAllowedWithoutAttrs.contains(name);
  } else {
    // Asked only of names without rules, so an allowed element keeps its content even if this set
    // names it.
    f.skipsContent = p_.setOfElementsToSkipContent.contains(name);
  }
  f.scriptOrStyle = isScriptOrStyle(name);
  return f;
}

const elementFacts& elementCache::probe(std::size_t home, std::string_view name) {
  for (std::size_t i = 0; i < kProbes; ++i) {
    // Starts at `home` again, as that slot may be free; from 126 the probes are 126, 127, 0, 1.
    entry& e = entries_[(home + i) % kSlots];
    if (sameName(std::string_view(e.name, e.size), name)) return e.facts;
    // Filled slots are never freed, so a free one proves the name is not further along.
    if (e.size == 0) return fill(e, name);
  }
  // The slot stays taken, so names stored past it are still reached.
  return fill(entries_[home], name);
}

const elementFacts& elementCache::fill(entry& e, std::string_view name) const {
  // Fits because of() sends names over kLongest bytes elsewhere; no NUL is added.
  std::copy(name.begin(), name.end(), e.name);
  e.size = static_cast<unsigned char>(name.size());
  e.facts = factsOf(name);
  return e.facts;
}

}  // namespace scourwell
