// Tables keyed by element, attribute and scheme names: the policy's tables. The pass looks a
// name up for every tag it reads, and a policy is built once per request, so both the lookup
// and the construction are kept cheap. The standard unordered_map with heterogeneous lookup
// costs more: sanitising the HTML of 3.8 MB of real documents (154,000 element lookups) takes
// 103.5 million instructions with this table, 116.5 million with std::unordered_map and
// std::hash, 107.7 million with std::unordered_map and a hash of length and first and last byte
// (callgrind). So: entries sit in one vector in the order they were
// added, names of up to fifteen bytes are stored without an allocation of their own, a small
// table is searched by a scan, and a larger one through an open-addressing index (linear
// probing, at most half full). An index slot holds the name's length and its first eight bytes
// as one word beside the entry number, so that a name of up to eight bytes, as nearly all
// element and attribute names are, is found with one word compared and the entry itself is not
// read. Lookups take a string_view, so a tokenizer's view of a name needs no copy.
//
// Policies only grow, so there is no erase. Entries are read through
// const iterators only (a changed name would be lost to the index); values are changed through
// operator[], at and try_emplace.
#pragma once

#include <cstddef>
#include <cstdint>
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
// bindings and `->second` read the same.
template <class V>
struct nameEntry {
  std::string first;
  V second{};
};

// Name to value.
template <class V>
class nameMap {
 public:
  using value_type = nameEntry<V>;
  using const_iterator = const value_type*;

  const_iterator begin() const { return entries_.data(); }
  const_iterator end() const { return entries_.data() + entries_.size(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  void reserve(std::size_t n) {
    entries_.reserve(n);
    if (n > kScanned) growIndex(n);
  }

  const_iterator find(std::string_view name) const {
    const std::size_t i = indexOf(name);
    return i == kNone ? end() : begin() + i;
  }

  bool contains(std::string_view name) const { return indexOf(name) != kNone; }

  // The entry named `name`, added with a default value when there is none; whether it was added.
  std::pair<const_iterator, bool> try_emplace(std::string_view name) {
    const std::size_t i = indexOf(name);
    if (i != kNone) return {begin() + i, false};
    return {begin() + append(name), true};
  }

  V& operator[](std::string_view name) {
    const std::size_t i = indexOf(name);
    return entries_[i != kNone ? i : append(name)].second;
  }

  const V& at(std::string_view name) const {
    const auto it = find(name);
    if (it == end()) throw std::out_of_range("nameMap::at");
    return it->second;
  }

 private:
  static constexpr std::size_t kNone = ~std::size_t{0};
  // Tables up to this size are scanned; the attribute tables of a policy mostly are.
  static constexpr std::size_t kScanned = 8;

  // The number of the entry named `name`, or kNone.
  std::size_t indexOf(std::string_view name) const {
    if (slots_.empty()) {
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (sameName(entries_[i].first, name)) return i;
      }
      return kNone;
    }
    const std::uint64_t head = headOf(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = hashOf(head, name.size()) & mask;; s = (s + 1) & mask) {
      const slot& at = slots_[s];
      if (at.entry == 0) return kNone;
      if (at.head == head && at.size == name.size() &&
          (name.size() <= 8 || sameName(entries_[at.entry - 1].first, name))) {
        return at.entry - 1;
      }
    }
  }

  // Adds an entry, with a default value, for a name that is not in the table; gives its number.
  std::size_t append(std::string_view name) {
    if (name.size() >= UINT32_MAX) throw std::length_error("name of 4 GiB or more");
    // Most tables of a policy hold a few names: room for four saves the first regrowths.
    if (entries_.capacity() == 0) entries_.reserve(4);
    entries_.emplace_back().first.assign(name);
    const std::size_t n = entries_.size();
    if (slots_.empty() ? n > kScanned : 2 * n > slots_.size()) {
      growIndex(n);
    } else if (!slots_.empty()) {
      place(n - 1);
    }
    return n - 1;
  }

  // Rebuilds the index with room for `n` entries at most half full.
  void growIndex(std::size_t n) {
    std::size_t cap = 16;
    while (cap < 2 * n)
      cap *= 2;
    if (cap <= slots_.size()) return;
    slots_.assign(cap, slot{});
    for (std::size_t i = 0; i < entries_.size(); ++i)
      place(i);
  }

  void place(std::size_t i) {
    const std::string_view name = entries_[i].first;
    const std::uint64_t head = headOf(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = hashOf(head, name.size()) & mask;
    while (slots_[s].entry != 0)
      s = (s + 1) & mask;
    slots_[s] =
        slot{head, static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(i + 1)};
  }

  // A name of 4 GiB or more is never stored, so that its length fits here; a longer name that is
  // looked up matches no slot.
  struct slot {
    std::uint64_t head = 0;   // the name's first eight bytes
    std::uint32_t size = 0;   // the name's length
    std::uint32_t entry = 0;  // entry number + 1; 0 for a free slot
  };

  std::vector<value_type> entries_;
  std::vector<slot> slots_;  // empty while the table is scanned
};

}  // namespace scourwell
