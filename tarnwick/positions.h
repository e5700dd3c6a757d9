// Position sets over one paragraph, the building blocks of the inline scan memory. Each set is
// sorted and carries a rank index (one bit per paragraph byte, and the count of members before
// each stretch of 64 bytes), so "the first member at or after i" costs a bit count, not a binary
// search: the scanner asks such questions at nearly every trigger byte of a paragraph.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnwick::detail {

using Pos = std::uint32_t;

// The set bits of x. Written out because the portable x86-64 baseline has no popcount
// instruction, and the library call the compiler would make instead is slower than this.
inline std::size_t countBits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0f;
  return static_cast<std::size_t>((x * 0x0101010101010101) >> 56);
}

// A sorted set of paragraph positions below the paragraph's length.
class Positions {
 public:
  // Members are added in increasing order; `index` makes them searchable.
  void add(std::size_t i) { at_.push_back(static_cast<Pos>(i)); }
  void index(std::size_t length) {
    length_ = length;
    // Over a short paragraph a binary search is about as fast and allocates nothing.
    if (length < kIndexFrom) return;
    bits_.assign(length / 64 + 1, 0);
    for (Pos x : at_)
      bits_[x / 64] |= std::uint64_t{1} << (x % 64);
    before_.resize(bits_.size());
    Pos count = 0;
    for (std::size_t w = 0; w < bits_.size(); ++w) {
      before_[w] = count;
      count += static_cast<Pos>(countBits(bits_[w]));
    }
  }

  // Empties the set and keeps its storage for the next paragraph.
  void clear() {
    at_.clear();
    bits_.clear();
    before_.clear();
    length_ = 0;
  }

  std::size_t size() const { return at_.size(); }
  std::size_t operator[](std::size_t k) const { return at_[k]; }

  // How many members lie below i: the index of the first member at or after i.
  std::size_t below(std::size_t i) const {
    if (i >= length_) return at_.size();
    if (bits_.empty()) {
      return static_cast<std::size_t>(std::lower_bound(at_.begin(), at_.end(), i) - at_.begin());
    }
    const std::uint64_t word = bits_[i / 64];
    const std::uint64_t lower = (std::uint64_t{1} << (i % 64)) - 1;
    return before_[i / 64] + countBits(word & lower);
  }
  // The first member at or after i, or `none`.
  std::size_t next(std::size_t i, std::size_t none) const {
    const std::size_t k = below(i);
    return k < at_.size() ? at_[k] : none;
  }
  // The last member at or before i, as an index, or size() when there is none.
  std::size_t lastUpTo(std::size_t i) const {
    const std::size_t k = i >= length_ ? at_.size() : below(i + 1);
    return k == 0 ? at_.size() : k - 1;
  }

 private:
  static constexpr std::size_t kIndexFrom = 2048;

  std::vector<Pos> at_;
  std::vector<std::uint64_t> bits_;
  std::vector<Pos> before_;
  std::size_t length_ = 0;
};

// Maximal runs of bytes of one class.
struct RunList {
  Positions beg;
  std::vector<Pos> end;

  void clear() {
    beg.clear();
    end.clear();
  }

  template <class InClass>
  void build(std::string_view s, InClass in) {
    for (std::size_t i = 0; i < s.size();) {
      if (!in(s[i])) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < s.size() && in(s[j]))
        ++j;
      beg.add(i);
      end.push_back(static_cast<Pos>(j));
      i = j;
    }
    beg.index(s.size());
  }
  // Index of the run holding position i, or beg.size().
  std::size_t find(std::size_t i) const {
    const std::size_t k = beg.lastUpTo(i);
    return k < beg.size() && i < end[k] ? k : beg.size();
  }
  // End of the run holding i, or i itself when i is in none.
  std::size_t endFrom(std::size_t i) const {
    std::size_t k = find(i);
    return k == beg.size() ? i : end[k];
  }
  // Start of the run holding i, or i itself.
  std::size_t beginOf(std::size_t i) const {
    std::size_t k = find(i);
    return k == beg.size() ? i : beg[k];
  }
};

// Backtick runs with a max-tree over their lengths, for "the first run of at least n backticks
// from here on" in logarithmic time.
struct BacktickRuns {
  RunList runs;
  std::vector<Pos> tree;  // tree[leaves + k] = length of run k; inner nodes hold the maximum
  std::size_t leaves = 1;

  void clear() {
    runs.clear();
    tree.clear();
    leaves = 1;
  }
  void build(std::string_view s) {
    runs.build(s, [](char c) { return c == '`'; });
    while (leaves < runs.beg.size())
      leaves *= 2;
    tree.assign(2 * leaves, 0);
    for (std::size_t k = 0; k < runs.beg.size(); ++k)
      tree[leaves + k] = static_cast<Pos>(runs.end[k] - runs.beg[k]);
    for (std::size_t v = leaves; v-- > 1;)
      tree[v] = std::max(tree[2 * v], tree[2 * v + 1]);
  }
  // Start of the first run beginning at or after i whose length is at least n (n >= 1), or
  // `none`.
  std::size_t firstAtLeast(std::size_t i, std::size_t n, std::size_t none) const {
    const std::size_t k = runs.beg.below(i);
    if (k >= runs.beg.size()) return none;
    std::size_t v = leaves + k;
    if (tree[v] < n) {
      // Climb until a right sibling holds a long enough run, then descend to its first one.
      while (v > 1 && !((v & 1) == 0 && tree[v + 1] >= n))
        v >>= 1;
      if (v == 1) return none;
      ++v;
      while (v < leaves)
        v = tree[2 * v] >= n ? 2 * v : 2 * v + 1;
    }
    return runs.beg[v - leaves];
  }
};

// A forward scan that stops at bytes of one class and steps over a backslash together with
// the byte after it. Its answer from a position changes only at stop bytes and backslashes,
// so it is kept for those.
struct SkipScan {
  Positions key;
  std::vector<Pos> result;

  void clear() {
    key.clear();
    result.clear();
  }

  template <class IsStop>
  void build(std::string_view s, IsStop stop) {
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i] == '\\' || stop(s[i])) key.add(i);
    key.index(s.size());
    result.resize(key.size());
    for (std::size_t k = key.size(); k-- > 0;) {
      const std::size_t x = key[k];
      if (s[x] != '\\') {
        result[k] = static_cast<Pos>(x);
        continue;
      }
      std::size_t j = k + 1;  // the first key at or after x + 2
      if (j < key.size() && key[j] == x + 1) ++j;
      result[k] = j < key.size() ? result[j] : static_cast<Pos>(s.size());
    }
  }
  std::size_t from(std::size_t i, std::size_t none) const {
    const std::size_t k = key.below(i);
    return k == key.size() ? none : result[k];
  }
};

// The link-text bracket scan: for an opener at o, the "]" where the level, counting the "["
// and "]" bytes after o that no backslash precedes, first drops below 1. One stack pass gives
// every answer.
struct BracketMatch {
  Positions pos;           // the counted brackets
  std::vector<Pos> match;  // per boundary k (before pos[k]): where the level first drops

  void clear() {
    pos.clear();
    match.clear();
  }
  void build(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
      if ((s[i] == '[' || s[i] == ']') && !(i > 0 && s[i - 1] == '\\')) pos.add(i);
    pos.index(s.size());
    // level[k] = ("[" minus "]") among pos[0..k); match[k] = pos[m - 1] for the first m > k
    // with level[m] < level[k].
    const std::size_t n = pos.size();
    std::vector<std::int64_t> level(n + 1, 0);
    for (std::size_t k = 0; k < n; ++k)
      level[k + 1] = level[k] + (s[pos[k]] == '[' ? 1 : -1);
    match.assign(n + 1, static_cast<Pos>(s.size()));
    std::vector<std::size_t> open;  // boundaries still waiting for a lower level
    for (std::size_t m = 0; m <= n; ++m) {
      while (!open.empty() && level[m] < level[open.back()]) {
        match[open.back()] = static_cast<Pos>(pos[m - 1]);
        open.pop_back();
      }
      open.push_back(m);
    }
  }
  std::size_t from(std::size_t opener) const { return match[pos.below(opener + 1)]; }
};

}  // namespace tarnwick::detail
