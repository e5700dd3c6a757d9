// Records of what the inline scans have seen of one paragraph, the building blocks of the scan
// memory (scans.h). Each record starts empty and grows only as far as the scans ask: a scan walks
// the bytes it would walk anyway and writes down what it saw, so that a later scan over the same
// bytes reads the record instead. Each question comes with `lo`, a position that no later
// question asks about anything before (scans.h says how that is known: the scanner only moves
// forward through the paragraph, and no scan asks about bytes behind it). A record covers the
// bytes from where it started up to where it has read, and when a question comes from beyond
// that it starts again at `lo` rather than read bytes that nobody will ask about. Records reuse
// their storage from paragraph to paragraph.
//
// Every record is a template over P, the unsigned type of the positions it stores. A paragraph
// shorter than kNarrowLimit is recorded with 32-bit positions, a longer one with 64-bit ones: the
// same code for both. Narrow positions halve what the records hold: 1 MB of emphasis delimiters
// before unclosed "[" stretches takes a peak of 40 instead of 68 MB with them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "bytewise/hash.h"

namespace tarnwick::detail {

// Paragraphs shorter than this are recorded with 32-bit positions. Records store positions up to
// the paragraph's length, and some of them that plus one, so the length must stay below the
// largest 32-bit value.
constexpr std::size_t kNarrowLimit = std::numeric_limits<std::uint32_t>::max();

// Whether the byte at i has a backslash right before it.
inline bool escapedAt(std::string_view s, std::size_t i) {
  return i > 0 && s[i - 1] == '\\';
}

// The first position at or after `from` holding b, or s.size(). Looks at the next two bytes
// itself before calling memchr, whose call costs more than the look where such bytes stand close
// together (runs of brackets or delimiters): against memchr alone, 10 MB of documents take 1214
// instead of 1220 million instructions and 250 KB of "[a" 38.4 instead of 42.3.
[[gnu::always_inline]] inline std::size_t findFrom(std::string_view s, std::size_t from, char b) {
  const std::size_t near = std::min(s.size(), from + 2);
  for (std::size_t i = from; i < near; ++i)
    if (s[i] == b) return i;
  if (near >= s.size()) return s.size();
  const void* q = std::memchr(s.data() + near, b, s.size() - near);
  return q == nullptr ? s.size() : static_cast<std::size_t>(static_cast<const char*>(q) - s.data());
}

// The number of bits set in x. The build targets every x86-64 processor, where std::popcount is
// a call into the compiler's library: counted here, the bracket record's rank costs a dozen
// instructions instead of a call of twenty.
constexpr std::size_t bitCount(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<std::size_t>((x * 0x0101010101010101ull) >> 56);
}

// Whether k is the index of the first element of the sorted v at or after x. A function rather
// than a lambda inside firstAtOrAfter, which the compiler left out of line once the scan records
// grew, at 2.5 million calls on 250 KB of backticks.
template <class P>
[[gnu::always_inline]] inline bool firstAt(const std::vector<P>& v, std::size_t x, std::size_t k) {
  return k <= v.size() && (k == v.size() || v[k] >= x) && (k == 0 || v[k - 1] < x);
}

// Index of the first element of the sorted v at or after x. Questions mostly come in increasing
// order, so the last answer, and the one after it, are tried before a binary search. Inlined
// into every caller, which the compiler stopped doing once it had two position types: 10 MB of
// documents take 1098.3 instead of 1100.6 million instructions, 250 KB of backtick_run 41.6
// instead of 45.3 and of link_openers_no_closers 39.3 instead of 40.4.
template <class P>
[[gnu::always_inline]] inline std::size_t firstAtOrAfter(const std::vector<P>& v, std::size_t x,
                                                         std::size_t& hint) {
  if (!firstAt(v, x, hint) && !firstAt(v, x, ++hint)) {
    hint = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), x) - v.begin());
  }
  return hint;
}

// How many of the sorted v's first elements lie before x, when they are at least half of v and
// at least `minimum`, else 0: the share of a record worth dropping once no question asks about
// positions before x. Dropping moves the rest, at most as many elements as are dropped, so a
// record costs no more to release than it cost to write.
template <class P>
std::size_t deadPrefix(const std::vector<P>& v, std::size_t x, std::size_t minimum) {
  if (v.size() < minimum || v.empty() || v[v.size() / 2] >= x) return 0;
  const auto k = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), x) - v.begin());
  return k >= minimum ? k : 0;
}

template <class T>
void dropFirst(std::vector<T>& v, std::size_t k) {
  v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k));
}

// The positions of one byte value (those that `keep` accepts) from the record's start `lo` up to
// `hi`: every such position in [lo, hi) is listed.
template <class P>
class Occurrences {
 public:
  void clear() {
    if (!started_) return;
    at_.clear();
    started_ = false;
    hint_ = 0;
  }

  // Drops the positions before floor, about which no question comes any more.
  void release(std::size_t floor, std::size_t minimum) {
    if (const std::size_t k = deadPrefix(at_, floor, minimum); k > 0) {
      dropFirst(at_, k);
      hint_ = 0;
    }
  }

  // The first kept position at or after i (i at or after the record's start), or s.size().
  template <class Keep>
  std::size_t next(std::string_view s, std::size_t i, std::size_t lo, char b, Keep keep) {
    if (!started_ || hi_ < lo) {
      started_ = true;
      hi_ = lo;
    }
    if (!at_.empty() && at_.back() >= i) return recorded(i);
    // Nothing recorded at or after i: read on from hi_, which keeps the record gap-free.
    for (std::size_t j = hi_; j < s.size(); ++j) {
      j = findFrom(s, j, b);
      if (j >= s.size()) break;
      hi_ = j + 1;
      if (!keep(j)) continue;
      at_.push_back(static_cast<P>(j));
      if (j >= i) {
        hint_ = at_.size() - 1;
        return j;
      }
    }
    hi_ = s.size();
    return s.size();
  }

 private:
  // The first recorded position at or after i, known to exist.
  std::size_t recorded(std::size_t i) { return at_[firstAtOrAfter(at_, i, hint_)]; }

  std::vector<P> at_;
  std::size_t hi_ = 0;
  std::size_t hint_ = 0;
  bool started_ = false;
};

// The positions holding any of up to three bytes (those that `keep` accepts), from the record's
// start on, each with a value that walks passing there keep.
template <class P, class Value>
class Candidates {
 public:
  void clear() {
    if (!started_) return;
    at_.clear();
    value_.clear();
    hint_ = 0;
    started_ = false;
  }

  std::size_t size() const { return at_.size(); }
  std::size_t operator[](std::size_t k) const { return at_[k]; }
  // Drops the candidates before floor, about which no question comes any more. Indices from
  // before are no longer valid.
  void release(std::size_t floor, std::size_t minimum) {
    if (const std::size_t k = deadPrefix(at_, floor, minimum); k > 0) {
      dropFirst(at_, k);
      dropFirst(value_, k);
      hint_ = 0;
    }
  }
  Value& value(std::size_t k) { return value_[k]; }

  // Index of the first candidate at or after i (i at or after the record's start), or size().
  // `bytes` are the same at every call.
  template <class Keep>
  std::size_t next(std::string_view s, std::size_t i, std::size_t lo, std::string_view bytes,
                   Keep keep) {
    if (!started_ || hi_ < lo) start(s, lo, bytes);
    if (!at_.empty() && at_.back() >= i) return firstAtOrAfter(at_, i, hint_);
    for (;;) {
      const std::size_t p = *std::min_element(next_, next_ + count_);
      if (p >= s.size()) {
        hi_ = s.size();
        return at_.size();
      }
      for (std::size_t k = 0; k < count_; ++k)
        if (next_[k] == p) next_[k] = findFrom(s, p + 1, bytes[k]);
      hi_ = p + 1;
      if (!keep(p)) continue;
      at_.push_back(static_cast<P>(p));
      value_.emplace_back();
      if (p >= i) return hint_ = at_.size() - 1;
    }
  }

 private:
  // Starts reading at lo. A stream that already points at or after lo still holds its first
  // occurrence from there, since none came between where it looked from and where it points.
  void start(std::string_view s, std::size_t lo, std::string_view bytes) {
    const bool fresh = !started_;
    started_ = true;
    hi_ = lo;
    count_ = std::min<std::size_t>(bytes.size(), 3);
    for (std::size_t k = 0; k < count_; ++k)
      if (fresh || next_[k] < lo) next_[k] = findFrom(s, lo, bytes[k]);
  }

  std::vector<P> at_;
  std::vector<Value> value_;
  std::size_t next_[3] = {};
  std::size_t count_ = 0;
  std::size_t hi_ = 0;
  std::size_t hint_ = 0;
  bool started_ = false;
};

// Answers of walks, by the position a walk started from (or any position it went through that
// a later walk may meet): an open-addressing table that forgets only the slots it used.
template <class P>
class WalkMemo {
 public:
  void clear() {
    for (std::size_t slot : used_)
      slots_[slot] = {};
    used_.clear();
  }
  bool empty() const { return used_.empty(); }

  // The value kept for key, or nullptr.
  const P* find(std::size_t key) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = home(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].key == 0) return nullptr;
      if (slots_[i].key == key + 1) return &slots_[i].value;
    }
  }

  void set(std::size_t key, std::size_t value) {
    if (2 * (used_.size() + 1) > slots_.size()) grow();
    std::size_t i = home(key);
    while (slots_[i].key != 0 && slots_[i].key != key + 1)
      i = (i + 1) & (slots_.size() - 1);
    if (slots_[i].key == 0) used_.push_back(static_cast<P>(i));
    slots_[i] = {static_cast<P>(key + 1), static_cast<P>(value)};
  }

 private:
  struct Slot {
    P key = 0;  // position + 1; 0: empty
    P value = 0;
  };

  std::size_t home(std::size_t key) const {
    return bytewise::FibonacciHash(std::uint64_t{key}, shift_);
  }

  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const std::vector<P> oldUsed = std::move(used_);
    used_.clear();
    const std::size_t size = old.empty() ? 64 : 2 * old.size();
    slots_.assign(size, Slot{});
    shift_ = 64;
    for (std::size_t s = size; s > 1; s >>= 1)
      --shift_;
    for (const P slot : oldUsed)
      set(old[slot].key - 1, old[slot].value);
  }

  std::vector<Slot> slots_;
  std::vector<P> used_;
  unsigned shift_ = 64;
};

// The bytes where a backslash-stepping walk pauses: its stop bytes and the backslash, one flag
// per byte value, so that the bytes between them are passed over with one look each.
using KeyBytes = std::array<bool, 256>;

template <class IsStop>
constexpr KeyBytes keyBytes(IsStop stop) {
  KeyBytes t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] = c == '\\' || stop(static_cast<char>(c));
  return t;
}

// The first position at or after i in s holding a byte of `key`, or s.size(); eight bytes are
// looked up together while none of them is one.
inline std::size_t firstKeyFrom(std::string_view s, std::size_t i, const KeyBytes& key) {
  auto any8 = [&](std::size_t j) {
    bool any = false;
    for (std::size_t k = 0; k < 8; ++k)
      any |= key[static_cast<unsigned char>(s[j + k])];
    return any;
  };
  while (i + 8 <= s.size() && !any8(i))
    i += 8;
  while (i < s.size() && !key[static_cast<unsigned char>(s[i])])
    ++i;
  return i;
}

// A forward walk that stops at bytes of one class and steps over a backslash together with the
// byte after it. From a position, the walk reaches the next stop byte or backslash (the keys)
// and goes on from there; so each key keeps the walk's answer, found once.
template <class P>
class SkipRecord {
 public:
  void clear() {
    if (!started_) return;
    keys_.clear();
    result_.clear();
    hint_ = 0;
    started_ = false;
  }

  // Drops the keys before floor, about which no question comes any more.
  void release(std::size_t floor, std::size_t minimum) {
    if (const std::size_t k = deadPrefix(keys_, floor, minimum); k > 0) {
      dropFirst(keys_, k);
      dropFirst(result_, k);
      hint_ = 0;
    }
  }

  // The first stop byte the walk from i reaches, or s.size().
  std::size_t from(std::string_view s, std::size_t i, std::size_t lo, const KeyBytes& key) {
    if (!started_ || hi_ < lo) {
      started_ = true;
      hi_ = lo;
    }
    std::size_t k = keyFrom(s, i, key);
    path_.clear();
    std::size_t answer = s.size();
    while (k < keys_.size()) {
      if (result_[k] != 0) {
        answer = result_[k] - 1;
        break;
      }
      path_.push_back(static_cast<P>(k));
      const std::size_t x = keys_[k];
      if (s[x] != '\\') {
        answer = x;
        break;
      }
      k = keyFrom(s, x + 2, key);
    }
    for (const P j : path_)
      result_[j] = static_cast<P>(answer + 1);
    return answer;
  }

 private:
  // Index of the first key at or after i, or keys_.size().
  std::size_t keyFrom(std::string_view s, std::size_t i, const KeyBytes& key) {
    if (!keys_.empty() && keys_.back() >= i) return firstAtOrAfter(keys_, i, hint_);
    for (std::size_t j = hi_; j < s.size(); ++j) {
      if (!key[static_cast<unsigned char>(s[j])]) {
        // Past a byte that is not a key, eight bytes are looked up together while none of them
        // is one: 10 MB of documents take 1100.6 instead of 1110.9 million instructions.
        ++j;
        while (j + 8 <= s.size() && !anyKey(s.data() + j, key))
          j += 8;
        // A key within the next eight bytes, or fewer than eight bytes left.
        while (j < s.size() && !key[static_cast<unsigned char>(s[j])])
          ++j;
        if (j == s.size()) break;
      }
      keys_.push_back(static_cast<P>(j));
      result_.push_back(0);
      hi_ = j + 1;
      if (j >= i) return keys_.size() - 1;
    }
    hi_ = s.size();
    return keys_.size();
  }

  static bool anyKey(const char* b, const KeyBytes& key) {
    bool any = false;
    for (int k = 0; k < 8; ++k)
      any |= key[static_cast<unsigned char>(b[k])];
    return any;
  }

  std::vector<P> keys_;
  std::vector<P> result_;  // per key: the walk's answer + 1; 0: not walked yet
  std::vector<P> path_;
  std::size_t hi_ = 0;
  std::size_t hint_ = 0;
  bool started_ = false;
};

// The link-text bracket scan: for an opener at o, the "]" where the level, counting from 1 the
// "[" and "]" bytes after o that no backslash precedes, drops to 0. The brackets are read in
// order as the questions need them, and a stack of the levels still waiting for a lower one
// settles each opener's answer the moment its "]" is read.
//
// An opener's answer is kept per boundary (the gap before each counted bracket), and a position
// is turned into its boundary by counting the brackets before it in a bitmap of the bytes read,
// which costs a fifth of a byte per paragraph byte where a list of the brackets' positions cost
// four bytes per bracket. The waiting stack holds runs of boundaries one "[" apart, so that a
// stretch of openers that never close, the usual shape of text full of "[", is one entry: 50 MB
// of "[" took 18 times its size in memory with one entry per bracket.
template <class P>
class BracketRecord {
 public:
  // The next question starts the record again.
  void clear() { started_ = false; }

  // The "]" closing the opener at o, or s.size() when the level never drops to 0.
  std::size_t from(std::string_view s, std::size_t o, std::size_t lo) {
    // Most questions are answered by what has been read: text full of "[" asks at each of them,
    // and the first question reads them all.
    if (started_ && hi_ >= lo && hi_ > o) {
      const std::size_t b = bracketsBefore(o + 1);
      if (match_[b] != 0) return match_[b] - 1;
      if (hi_ == s.size()) return s.size();
    }
    return readFor(s, o, lo);
  }

 private:
  // The answer for the opener at o, reading brackets until it is known.
  [[gnu::noinline]] std::size_t readFor(std::string_view s, std::size_t o, std::size_t lo) {
    if (!started_ || hi_ < lo) {
      // The brackets before lo matter to no opener that will be asked about: counting starts
      // again there. A next bracket already found at or after lo is still the next one.
      if (!started_ || nextOpen_ < lo) nextOpen_ = findFrom(s, lo, '[');
      if (!started_ || nextClose_ < lo) nextClose_ = findFrom(s, lo, ']');
      started_ = true;
      restart(lo);
    }
    while (hi_ <= o && readBracket(s)) {
    }
    // The boundary before the first counted bracket after o.
    const std::size_t b = bracketsBefore(o + 1);
    while (match_[b] == 0 && hi_ < s.size() && readBracket(s)) {
    }
    return match_[b] == 0 ? s.size() : match_[b] - 1;
  }

  // Forgets every bracket and starts counting at `base`.
  void restart(std::size_t base) {
    base_ = base;
    hi_ = base;
    // The first word is made at once: in most paragraphs the brackets of a link lie within it.
    bits_.assign(1, 0);
    ranks_.assign(1, 0);
    match_.assign(1, 0);
    waiting_.assign(1, Run{});
    opens_ = 0;
  }

  // Reads the next counted bracket from hi_ on; false when there is none. The next "[" and the
  // next "]" are each looked for once, from where the last one of their kind was.
  [[gnu::always_inline]] bool readBracket(std::string_view s) {
    for (;;) {
      const std::size_t p = std::min(nextOpen_, nextClose_);
      if (p >= s.size()) {
        hi_ = s.size();
        return false;
      }
      if (s[p] == '[') {
        nextOpen_ = findFrom(s, p + 1, '[');
      } else {
        nextClose_ = findFrom(s, p + 1, ']');
      }
      hi_ = p + 1;
      if (escapedAt(s, p)) continue;
      count(p, s[p] == '[');
      return true;
    }
  }

  // The counted brackets before x (base_ <= x <= hi_).
  std::size_t bracketsBefore(std::size_t x) const {
    if (x <= base_) return 0;
    const std::size_t d = x - base_, w = d / 64;
    if (w >= bits_.size()) return match_.size() - 1;
    const std::uint64_t below = bits_[w] & ((std::uint64_t{1} << (d % 64)) - 1);
    return ranks_[w] + static_cast<std::size_t>(bitCount(below));
  }

  [[gnu::always_inline]] void mark(std::size_t p) {
    const std::size_t d = p - base_, w = d / 64;
    if (w >= bits_.size()) addWords(w);
    bits_[w] |= std::uint64_t{1} << (d % 64);
  }

  // Extends the bitmap to word w, each new word with the count of the brackets before it.
  [[gnu::noinline]] void addWords(std::size_t w) {
    // The words between hold no bracket, so they share one count.
    const auto before = static_cast<P>(ranks_.back() + bitCount(bits_.back()));
    if (w == bits_.size()) {
      ranks_.push_back(before);
      bits_.push_back(0);
    } else {
      ranks_.resize(w + 1, before);
      bits_.resize(w + 1, 0);
    }
  }

  // The newest boundary always waits, on top of the stack, since nothing after it has been read.
  [[gnu::always_inline]] void count(std::size_t p, bool opens) {
    mark(p);
    const std::size_t boundary = match_.size();  // the one after p
    match_.push_back(0);
    if (opens) {
      // One "[" after the boundary on top: the next one of its run, a level higher.
      ++opens_;
      ++waiting_.back().length;
    } else {
      close(p, boundary);
    }
  }

  // A "]" at p, before `boundary`: the boundaries above its level close there, the newest first.
  void close(std::size_t p, std::size_t boundary) {
    const std::int64_t level = levelOf(boundary, opens_);
    do {
      Run& top = waiting_.back();
      match_[top.last()] = static_cast<P>(p + 1);
      if (--top.length == 0) waiting_.pop_back();
    } while (!waiting_.empty() && level < waiting_.back().lastLevel());
    waiting_.push_back({static_cast<P>(boundary), static_cast<P>(opens_), 1});
  }

  // The level at a boundary, "[" minus "]" before it: twice the "[" less the brackets. Kept so,
  // a level fits the width of a position.
  static std::int64_t levelOf(std::size_t boundary, std::size_t opens) {
    return 2 * static_cast<std::int64_t>(opens) - static_cast<std::int64_t>(boundary);
  }

  // Boundaries whose level has not dropped yet, `length` of them from `first` on, each one "["
  // after the one before: their levels climb by one. `opens` counts the "[" before the first.
  struct Run {
    P first = 0;
    P opens = 0;
    P length = 1;
    std::size_t last() const { return first + length - 1; }
    std::int64_t lastLevel() const { return levelOf(last(), opens + length - 1); }
  };

  std::size_t base_ = 0;             // the first position counted
  std::vector<std::uint64_t> bits_;  // per 64 positions from base_: which hold counted brackets
  std::vector<P> ranks_;             // per word of bits_: the counted brackets before it
  std::vector<P> match_{0};          // per boundary: where the level first drops, + 1; 0: not yet
  std::vector<Run> waiting_{Run{}};
  std::size_t opens_ = 0;  // the "[" bytes among the brackets read
  std::size_t nextOpen_ = 0, nextClose_ = 0;
  std::size_t hi_ = 0;
  bool started_ = false;
};

// Backtick runs, read in order as code spans ask for closers. Most closers are the next run
// after the opener; for the others a max-tree over the run lengths, built when first needed and
// grown by doubling as runs are read, finds "the first run of at least n backticks from here on"
// in logarithmic time.
template <class P>
class BacktickRecord {
 public:
  void clear() {
    if (!started_) return;
    start_.clear();
    length_.clear();
    tree_.clear();
    leaves_ = 0;
    hint_ = 0;
    started_ = false;
  }

  // Start of the first run beginning at or after i that holds at least n backticks (n >= 1),
  // or s.size(). Code spans ask from the end of their opening run, and the scanner only moves on,
  // so i never goes back: runs that start before it are never asked about and not read.
  std::size_t firstAtLeast(std::string_view s, std::size_t i, std::size_t n) {
    if (!started_ || hi_ < i) {
      started_ = true;
      hi_ = i;
    }
    const std::size_t k = firstAtOrAfter(start_, i, hint_);
    if (k < start_.size() && length_[k] >= n) return start_[k];
    if (k + 1 < start_.size()) {
      if (leaves_ == 0) grow();
      if (const std::size_t r = searchTree(k + 1, n); r < start_.size()) return start_[r];
    }
    while (readRun(s)) {
      const std::size_t r = start_.size() - 1;
      if (start_[r] >= i && length_[r] >= n) return start_[r];
    }
    return s.size();
  }

 private:
  // Reads the next run from hi_ on; false when there is none.
  bool readRun(std::string_view s) {
    const void* q = hi_ < s.size() ? std::memchr(s.data() + hi_, '`', s.size() - hi_) : nullptr;
    if (q == nullptr) {
      hi_ = s.size();
      return false;
    }
    const auto b = static_cast<std::size_t>(static_cast<const char*>(q) - s.data());
    std::size_t e = b;
    while (e < s.size() && s[e] == '`')
      ++e;
    hi_ = e;
    start_.push_back(static_cast<P>(b));
    length_.push_back(static_cast<P>(e - b));
    if (leaves_ > 0) addLeaf(start_.size() - 1);
    return true;
  }

  void addLeaf(std::size_t k) {
    if (k >= leaves_) grow();
    std::size_t v = leaves_ + k;
    const P n = length_[k];
    tree_[v] = n;
    for (v >>= 1; v >= 1 && tree_[v] < n; v >>= 1)
      tree_[v] = n;
  }

  // Makes room for twice the runs read so far (at least 16) and builds the tree over them.
  void grow() {
    leaves_ = std::max<std::size_t>(16, leaves_);
    while (leaves_ <= start_.size())
      leaves_ *= 2;
    tree_.assign(2 * leaves_, 0);
    std::copy(length_.begin(), length_.end(), tree_.begin() + static_cast<std::ptrdiff_t>(leaves_));
    for (std::size_t v = leaves_; v-- > 1;)
      tree_[v] = std::max(tree_[2 * v], tree_[2 * v + 1]);
  }

  // Index of the first run at or after index k with at least n backticks, or start_.size().
  std::size_t searchTree(std::size_t k, std::size_t n) const {
    std::size_t v = leaves_ + k;
    if (tree_[v] < n) {
      // Climb until a right sibling holds a long enough run, then descend to its first one.
      while (v > 1 && !((v & 1) == 0 && tree_[v + 1] >= n))
        v >>= 1;
      if (v == 1) return start_.size();
      ++v;
      while (v < leaves_)
        v = tree_[2 * v] >= n ? 2 * v : 2 * v + 1;
    }
    return v - leaves_ < start_.size() ? v - leaves_ : start_.size();
  }

  std::vector<P> start_, length_;  // the runs read, in order
  std::vector<P> tree_;     // tree_[leaves_ + k] = length of run k; inner nodes hold the maximum
  std::size_t leaves_ = 0;  // 0: no tree yet
  std::size_t hi_ = 0;
  std::size_t hint_ = 0;
  bool started_ = false;
};

}  // namespace tarnwick::detail
