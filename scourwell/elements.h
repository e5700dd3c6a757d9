// What the sanitising pass asks of the policy about an element name, found once for each name
// a pass meets. A start tag used to cost up to three table lookups (is it allowed, may it stand
// without attributes, does it skip its content) and its end tag two more, though a document
// uses a few dozen names; the answers for a name are kept in a small direct-mapped cache for
// the rest of the pass.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "scourwell/policy.h"

namespace scourwell {

struct elementFacts {
  const attrTable* rules = nullptr;  // the element's own attribute rules; none when not allowed
  bool skipsContent = false;         // not allowed, and its content is dropped with it
  bool standsWithoutAttrs = false;   // written even when none of its attributes survive
  bool scriptOrStyle = false;        // "script" or "style" in any case: its text may go raw
};

// The policy must not change while the cache is in use.
class elementCache {
 public:
  explicit elementCache(const Policy& p) : p_(p) {}

  // The facts for `name`; the reference is valid until the next call.
  const elementFacts& of(std::string_view name) {
    if (name.empty() || name.size() > kLongest) {
      uncached_ = factsOf(name);
      return uncached_;
    }
    entry& e = entries_[slotOf(name)];
    if (!sameName(std::string_view(e.name, e.size), name)) fill(e, name);
    return e.facts;
  }

 private:
  // Element names are short; a longer one is looked up every time.
  static constexpr std::size_t kLongest = 15;
  static constexpr std::size_t kSlots = 64;

  struct entry {
    char name[kLongest];
    unsigned char size = 0;  // an empty slot matches no name, since names here are not empty
    elementFacts facts;
  };

  static std::size_t slotOf(std::string_view name) {
    const auto first = static_cast<unsigned char>(name.front());
    const auto last = static_cast<unsigned char>(name.back());
    return (first * 31 + last * 7 + name.size()) % kSlots;
  }

  elementFacts factsOf(std::string_view name) const;
  void fill(entry& e, std::string_view name) const;

  const Policy& p_;
  std::array<entry, kSlots> entries_{};
  elementFacts uncached_;
};

}  // namespace scourwell
