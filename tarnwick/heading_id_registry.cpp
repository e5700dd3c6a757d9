// The heading ids a document has taken (see the header for why numbered ids are not stored).
#include "tarnwick/heading_id_registry.h"

#include <charconv>

namespace tarnwick {

namespace {

// The N of an id ending in "-N" as a counter writes it (digits, no leading zero, at least 1),
// with the base before the dash; 0 when the id does not end so.
int numberSuffix(std::string_view id, std::string_view& base) {
  const std::size_t dash = id.rfind('-');
  if (dash == std::string_view::npos) return 0;
  const std::string_view digits = id.substr(dash + 1);
  if (digits.empty() || digits[0] == '0') return 0;
  int n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // A value past int (error) is past every counter too.
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  base = id.substr(0, dash);
  return n;
}

}  // namespace

bool HeadingIDRegistry::numberedByItsBase(std::string_view id) const {
  std::string_view base;
  const int n = numberSuffix(id, base);
  if (n == 0) return false;
  const auto it = ids_.find(std::string(base));
  return it != ids_.end() && it->second >= n;
}

std::string_view HeadingIDRegistry::take(std::string_view id, Undo& undo) {
  // An id that was numbered after its base is stored when it is asked for again, to hold its
  // own counter.
  const bool numbered = numberedByItsBase(id);
  auto [it, stored] = ids_.try_emplace(std::string(id), 0);
  undo = {&*it, it->second, stored};
  if (stored && !numbered) return it->first;
  // Each base remembers the last suffix it took, so a thousand headings of the same text try
  // each candidate once rather than counting up from 1 every time. A candidate is past the
  // counter, so only a stored id can have taken it.
  int& n = it->second;
  for (;;) {
    ++n;
    numbered_.assign(it->first).append("-").append(std::to_string(n));
    if (ids_.find(numbered_) == ids_.end()) return numbered_;
  }
}

bool HeadingIDRegistry::merge(Undo& last, const Undo& next) {
  // The counter stands where `last` left it; `next` moved it one on, skipping nothing.
  if (next.stored || last.stored || next.entry != last.entry) return false;
  if (next.entry->second != next.before + 1) return false;
  ++last.takes;
  return true;
}

bool HeadingIDRegistry::giveBack(Undo& undo) {
  if (undo.takes > 1) {
    --undo.entry->second;  // each take after the first moved it by one
    --undo.takes;
    return false;
  }
  if (undo.stored) {
    ids_.erase(ids_.find(undo.entry->first));
  } else {
    undo.entry->second = undo.before;
  }
  return true;
}

}  // namespace tarnwick
