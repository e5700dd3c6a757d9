// Tables keyed by element, attribute and scheme names: the policy's tables. The pass looks a
// name up for every tag it reads, so the lookup is kept cheap. The standard unordered_map with
// heterogeneous lookup costs more: sanitising the HTML of 3.8 MB of real documents (154,000
// element lookups) takes 103.5 million instructions with this table, 116.5 million with
// std::unordered_map and std::hash, 107.7 million with std::unordered_map and a hash of length
// and first and last byte (callgrind). So: entries sit in one array in the order they were
// added, a small table is searched by a scan, and a larger one through an open-addressing index
// (linear probing, at most half full). An index slot holds the name's length and its first
// eight bytes as one word beside the entry number, so that a name of up to eight bytes, as
// nearly all element and attribute names are, is found with one word compared and the entry
// itself is not read. Lookups take a string_view, so a tokenizer's view of a name needs no copy.
//
// The lookup reads a nameTable: a view of entries and index that either a nameMap filled at run
// time or the compiler laid out as constant data (constNameTable), so that a policy known when
// the program is built costs nothing to make. Both lay the index out with the same functions,
// and the view reads as fast as the table did: sanitising the 13 MB of HTML rendered from 10 MB
// of documents takes 453.6 million instructions with compiled tables read through views, 454.5
// million with built tables read directly (callgrind).
//
// Policies only grow, so there is no erase.
//
// Errors: lookups never throw, except `at`, which throws std::out_of_range for a name the table
// lacks; adding a name may throw std::bad_alloc, and std::length_error for a name of 4 GiB or
// more.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytewise/hash.h"

namespace scourwell {

// The first eight bytes of a name as one word, zero-padded.
constexpr std::uint64_t headOf(std::string_view s) {
  std::uint64_t w = 0;
  const std::size_t n = s.size() < 8 ? s.size() : 8;
  for (std::size_t i = 0; i < n; ++i)
    w |= std::uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
  return w;
}

// A name's hash from its length and first eight bytes: Fibonacci hashing of the two, the top
// half of the product, of which the index keeps as many low bits as it needs.
constexpr std::size_t hashOf(std::uint64_t head, std::size_t size) {
  return bytewise::FibonacciHash(head ^ size, 32);
}

// Names are a few bytes long: comparing them in line costs less than a call to memcmp.
// Sanitising the HTML of 3.8 MB of documents takes 100.0 million instructions with this loop,
// 100.6 million with operator== (callgrind).
constexpr bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// A name and its value; `first` and `second` as in the standard maps, so that structured
// bindings and `->second` read the same. The name's bytes belong to the table's owner.
template <class V>
struct nameEntry {
  std::string_view first;
  V second{};
};

// One slot of a table's index. A name of 4 GiB or more is never stored, so that its length
// fits here; a longer name that is looked up matches no slot.
struct nameSlot {
  std::uint64_t head = 0;   // the name's first eight bytes
  std::uint32_t size = 0;   // the name's length
  std::uint32_t entry = 0;  // entry number + 1; 0 for a free slot
};

// Tables up to this size are scanned; the attribute tables of a policy mostly are.
inline constexpr std::size_t kScannedNames = 8;

// The number of index slots for a table of `n` entries: none while it is scanned, else a power
// of two at least twice `n`.
constexpr std::size_t indexSizeFor(std::size_t n) {
  if (n <= kScannedNames) return 0;
  std::size_t cap = 16;
  while (cap < 2 * n)
    cap *= 2;
  return cap;
}

// Puts entry `i`, named `name`, into the index `slots` (a power of two in size, not full).
constexpr void placeName(std::span<nameSlot> slots, std::string_view name, std::size_t i) {
  const std::uint64_t head = headOf(name);
  const std::size_t mask = slots.size() - 1;
  std::size_t s = hashOf(head, name.size()) & mask;
  while (slots[s].entry != 0)
    s = (s + 1) & mask;
  slots[s] =
      nameSlot{head, static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(i + 1)};
}

// A table to read: entries in the order they were added and, past kScannedNames entries, their
// index. It refers to storage it does not own.
template <class V>
class nameTable {
 public:
  using value_type = nameEntry<V>;
  using const_iterator = const value_type*;

  constexpr nameTable() = default;
  // `slots` is empty, or the index of `entries` laid out by placeName.
  constexpr nameTable(std::span<const value_type> entries, std::span<const nameSlot> slots)
      : entries_(entries.data()),
        slots_(slots.empty() ? nullptr : slots.data()),
        size_(static_cast<std::uint32_t>(entries.size())),
        mask_(slots.empty() ? 0 : static_cast<std::uint32_t>(slots.size() - 1)) {}

  constexpr const_iterator begin() const { return entries_; }
  constexpr const_iterator end() const { return entries_ + size_; }
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }

  constexpr const_iterator find(std::string_view name) const {
    const std::size_t i = indexOf(name);
    return i == kNone ? end() : begin() + i;
  }

  constexpr bool contains(std::string_view name) const { return indexOf(name) != kNone; }

  const V& at(std::string_view name) const {
    const auto it = find(name);
    if (it == end()) throw std::out_of_range("nameTable::at");
    return it->second;
  }

  static constexpr std::size_t kNone = ~std::size_t{0};

  // The number of the entry named `name`, or kNone.
  constexpr std::size_t indexOf(std::string_view name) const {
    if (slots_ == nullptr) {
      for (std::size_t i = 0; i < size_; ++i) {
        if (sameName(entries_[i].first, name)) return i;
      }
      return kNone;
    }
    const std::uint64_t head = headOf(name);
    for (std::size_t s = hashOf(head, name.size()) & mask_;; s = (s + 1) & mask_) {
      const nameSlot& at = slots_[s];
      if (at.entry == 0) return kNone;
      if (at.head == head && at.size == name.size() &&
          (name.size() <= 8 || sameName(entries_[at.entry - 1].first, name))) {
        return at.entry - 1;
      }
    }
  }

 private:
  const value_type* entries_ = nullptr;
  const nameSlot* slots_ = nullptr;  // none while the table is scanned
  std::uint32_t size_ = 0;
  std::uint32_t mask_ = 0;  // index slots - 1
};

// A table laid out at compile time from `N` entries with distinct names whose bytes have static
// storage (string literals).
template <class V, std::size_t N>
struct constNameTable {
  std::array<nameEntry<V>, N> entries{};
  std::array<nameSlot, indexSizeFor(N)> slots{};

  constexpr explicit constNameTable(const std::array<nameEntry<V>, N>& from) : entries(from) {
    if (slots.empty()) return;
    for (std::size_t i = 0; i < N; ++i)
      placeName(slots, entries[i].first, i);
  }

  constexpr nameTable<V> view() const { return {entries, slots}; }
};

// A table filled at run time: name to value, names and values owned. Entries are read through
// const iterators only (a changed name would be lost to the index); values are changed through
// operator[], valueAt and try_emplace.
template <class V>
class nameMap {
 public:
  using value_type = nameEntry<V>;
  using const_iterator = const value_type*;

  nameMap() = default;
  nameMap(const nameMap& other) { *this = other; }
  nameMap& operator=(const nameMap& other) {
    if (this == &other) return *this;
    // The copied entries must name this map's own copies of the names.
    names_ = other.names_;
    entries_ = other.entries_;
    slots_ = other.slots_;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      entries_[i].first = names_[i];
    return *this;
  }
  // Moving keeps the names where they are: a deque's elements and the vectors' buffers move
  // with their containers.
  nameMap(nameMap&&) noexcept = default;
  nameMap& operator=(nameMap&&) noexcept = default;

  nameTable<V> view() const { return {entries_, slots_}; }

  const_iterator begin() const { return entries_.data(); }
  const_iterator end() const { return entries_.data() + entries_.size(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  void reserve(std::size_t n) {
    entries_.reserve(n);
    growIndex(n);
  }

  const_iterator find(std::string_view name) const { return view().find(name); }
  bool contains(std::string_view name) const { return view().contains(name); }
  const V& at(std::string_view name) const { return view().at(name); }

  // The entry named `name`, added with a default value when there is none; whether it was added.
  std::pair<const_iterator, bool> try_emplace(std::string_view name) {
    const std::size_t i = view().indexOf(name);
    if (i != kNone) return {begin() + i, false};
    // Not begin() + append(name): begin() could be read before append moves the entries.
    const std::size_t added = append(name);
    return {begin() + added, true};
  }

  V& operator[](std::string_view name) {
    const std::size_t i = view().indexOf(name);
    return entries_[i != kNone ? i : append(name)].second;
  }

  // The value of entry number `i`, in the order of addition.
  V& valueAt(std::size_t i) { return entries_[i].second; }

 private:
  static constexpr std::size_t kNone = nameTable<V>::kNone;

  // Adds an entry, with a default value, for a name that is not in the table; gives its number.
  std::size_t append(std::string_view name) {
    if (name.size() >= UINT32_MAX) throw std::length_error("name of 4 GiB or more");
    // Most tables of a policy hold a few names: room for four saves the first regrowths.
    if (entries_.capacity() == 0) entries_.reserve(4);
    const std::string& stored = names_.emplace_back(name);
    entries_.push_back(value_type{stored, V{}});
    const std::size_t n = entries_.size();
    if (2 * n > slots_.size()) {
      growIndex(n);
    } else {
      placeName(slots_, stored, n - 1);
    }
    return n - 1;
  }

  // Rebuilds the index with room for `n` entries at most half full, if it has less.
  void growIndex(std::size_t n) {
    const std::size_t cap = indexSizeFor(n);
    if (cap <= slots_.size()) return;
    slots_.assign(cap, nameSlot{});
    for (std::size_t i = 0; i < entries_.size(); ++i)
      placeName(slots_, entries_[i].first, i);
  }

  std::deque<std::string> names_;  // stable addresses: entries view them
  std::vector<value_type> entries_;
  std::vector<nameSlot> slots_;  // empty while the table is scanned
};

}  // namespace scourwell
