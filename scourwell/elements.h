// What the sanitising pass asks of the policy about an element name, found once for each name
// a pass meets. A start tag used to cost up to three table lookups (is it allowed, may it stand
// without attributes, does it skip its content) and its end tag two more, though a document
// uses a few dozen names; the answers for a name are kept in a small cache for the rest of the
// pass. The cache probes a few slots from a name's own; when they are all taken by other
// names, the name's own slot is given to it, so a document of many names costs a bounded
// amount more per tag, never a growing one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
    const std::size_t home = slotOf(name);
    const entry& e = entries_[home];
    if (sameName(std::string_view(e.name, e.size), name)) return e.facts;
    return probe(home, name);
  }

 private:
  // Element names are short; a longer one is looked up every time.
  static constexpr std::size_t kLongest = 15;
  static constexpr std::size_t kSlots = 128;
  static constexpr std::size_t kProbes = 4;

  struct entry {
    char name[kLongest];
    unsigned char size = 0;  // 0 for a free slot: the names cached are not empty
    elementFacts facts;
  };

  // From the name's length and its first and last bytes (Fibonacci hashing).
  static std::size_t slotOf(std::string_view name) {
    const std::uint32_t first = static_cast<unsigned char>(name.front());
    const std::uint32_t last = static_cast<unsigned char>(name.back());
    const std::uint32_t key = first | last << 8 | static_cast<std::uint32_t>(name.size()) << 16;
    return (key * 0x9E3779B1u) >> 25;  // the top seven bits: 0 to kSlots - 1
  }

  elementFacts factsOf(std::string_view name) const;
  // The facts for a name that is not in its own slot, `home`.
  const elementFacts& probe(std::size_t home, std::string_view name);
  const elementFacts& fill(entry& e, std::string_view name) const;

  const Policy& p_;
  std::array<entry, kSlots> entries_{};
  elementFacts uncached_;
};

}  // namespace scourwell
