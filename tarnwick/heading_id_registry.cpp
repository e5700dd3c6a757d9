// The heading ids a document has taken (see the header for why numbered ids are not stored).
#include "tarnwick/heading_id_registry.h"

#include <charconv>
#include <functional>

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

std::size_t HeadingIDRegistry::slotOf(std::string_view id) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = std::hash<std::string_view>()(id) & mask;; i = (i + 1) & mask) {
    const std::uint32_t s = slots_[i];
    if (s == kEmpty) return i;
    if (bytesOf(s - 1) == id) return i;
  }
}

std::uint32_t HeadingIDRegistry::find(std::string_view id) const {
  if (slots_.empty()) return 0;
  const std::uint32_t s = slots_[slotOf(id)];
  return s == kEmpty ? 0 : s;
}

void HeadingIDRegistry::grow() {
  // A quarter full after growing and never more than half: a probe meets an empty slot soon.
  std::size_t size = 16;
  while (size < 4 * (entries_.size() + 1))
    size *= 2;
  slots_.assign(size, kEmpty);
  for (std::uint32_t k = 0; k < entries_.size(); ++k)
    slots_[slotOf(bytesOf(k))] = k + 1;
}

std::uint32_t HeadingIDRegistry::store(std::string_view id) {
  if (2 * (entries_.size() + 1) > slots_.size()) grow();
  const auto k = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back({bytes_.size(), 0});
  bytes_.append(id);
  slots_[slotOf(id)] = k + 1;
  return k;
}

bool HeadingIDRegistry::numberedByItsBase(std::string_view id) const {
  std::string_view base;
  const int n = numberSuffix(id, base);
  if (n == 0) return false;
  const std::uint32_t found = find(base);
  return found != 0 && entries_[found - 1].counter >= n;
}

std::string_view HeadingIDRegistry::take(std::string_view id, Undo& undo) {
  // An id that was numbered after its base is stored when it is asked for again, to hold its
  // own counter.
  const bool numbered = numberedByItsBase(id);
  const std::uint32_t found = find(id);
  const bool stored = found == 0;
  const std::uint32_t k = stored ? store(id) : found - 1;
  undo = {k, entries_[k].counter, 1, stored};
  if (stored && !numbered) return bytesOf(k);
  // Each base remembers the last suffix it took, so a thousand headings of the same text try
  // each candidate once rather than counting up from 1 every time. A candidate is past the
  // counter, so only a stored id can have taken it.
  for (;;) {
    const int n = ++entries_[k].counter;
    numbered_.assign(bytesOf(k)).append("-").append(std::to_string(n));
    if (find(numbered_) == 0) return numbered_;
  }
}

bool HeadingIDRegistry::merge(Undo& last, const Undo& next) const {
  // The counter stands where `last` left it; `next` moved it one on, skipping nothing.
  if (next.stored || last.stored || next.entry != last.entry) return false;
  if (entries_[next.entry].counter != next.before + 1) return false;
  ++last.takes;
  return true;
}

bool HeadingIDRegistry::giveBack(Undo& undo) {
  Entry& e = entries_[undo.entry];
  if (undo.takes > 1) {
    --e.counter;  // each take after the first moved it by one
    --undo.takes;
    return false;
  }
  if (!undo.stored) {
    e.counter = undo.before;
    return true;
  }
  // The entry stored last, as later takes were given back first.
  slots_[slotOf(bytesOf(undo.entry))] = kEmpty;
  bytes_.resize(e.at);
  entries_.pop_back();
  return true;
}

}  // namespace tarnwick
