// The inline scan memory: what the inline handlers' forward scans learn about the paragraph
// being parsed, and the `Scans` interface through which handlers ask their questions.
//
// Why a scan memory: the scanner tries a handler at every trigger byte, and a handler that finds
// no construct leaves the byte as text, so the scanner tries the next byte. Many handlers scan
// forward for a closer ("]", ")", ">", "-->", a backtick run), and on text full of openers
// without closers each opener would rescan the rest of the paragraph. Every such scan is a
// function of the paragraph's bytes and of the position it starts from, so its answers can be
// looked up instead: each kind of scan is built once per paragraph (lazily, on first use) as a
// set of the positions where its answer changes (positions.h), and a query is a lookup in it.
// The results are exactly those of the plain scans, which stay in place behind
// `plainInlineScans` for the tests to compare against.
//
// Nested calls (emphasis and link text) parse sub-ranges of the same paragraph, so the facts
// are kept in paragraph positions and clipped to the end of the text each handler sees.
#pragma once

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tarnwick/markdown.h"
#include "tarnwick/positions.h"

namespace tarnwick {
namespace detail {

// The six white-space bytes the inline rules test for.
inline bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isSpaceOrNewline(char c) {
  return c == ' ' || c == '\n';
}
inline bool isDestinationStop(char c) {
  return c == ')' || c == '\'' || c == '"';
}
inline bool isTitleStop(char c) {
  return c == ')';
}
inline bool isAngleStop(char c) {
  return c == '>' || c == '\'' || c == '"' || isSpace(c);
}
inline bool isQuote(char c) {
  return c == '\'' || c == '"';
}

// The closer search of the emphasis rules, remembered per candidate. A search walks from
// candidate to candidate (unescaped delimiters, backticks and "["), skipping stretches; where
// it goes from a candidate on depends only on that candidate and on the end of the text, so
// each candidate keeps its outcome with the text end it holds for. Texts are nested or
// disjoint and end at different positions, so the end names the text.
struct EmphasisScan {
  Positions cand;
  std::vector<Pos> walkEnd, walkResult;       // per candidate: text end + 1, outcome
  Positions delims;                           // every delimiter byte
  Positions pairs;                            // every delimiter that another one follows
  std::vector<Pos> doubleEnd, doubleResult;   // per delimiter: the double rule's outcome
  std::vector<std::size_t> path, doublePath;  // scratch

  void clear() {
    cand.clear();
    walkEnd.clear();
    walkResult.clear();
    delims.clear();
    pairs.clear();
    doubleEnd.clear();
    doubleResult.clear();
  }
  void build(std::string_view s, char c) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char b = s[i];
      if ((b == c || b == '`' || b == '[') && !(i > 0 && s[i - 1] == '\\')) cand.add(i);
      if (b == c) delims.add(i);
      if (b == c && i + 1 < s.size() && s[i + 1] == c) pairs.add(i);
    }
    cand.index(s.size());
    delims.index(s.size());
    pairs.index(s.size());
    walkEnd.assign(cand.size(), 0);
    walkResult.assign(cand.size(), 0);
    doubleEnd.assign(delims.size(), 0);
    doubleResult.assign(delims.size(), 0);
  }
};

// Lower-cased paragraph text for label lookups, with the link-text rule for line feeds already
// applied (a line feed becomes a space, or goes when a space precedes it), and prefix hashes,
// so that the key of any link text or label is found without copying it.
struct LabelText {
  std::string low;
  std::vector<Pos> at;  // position in `low` of each paragraph position that starts a byte run
  std::vector<std::uint32_t> hash1, hash2;

  void clear() {
    low.clear();
    at.clear();
    hash1.clear();
    hash2.clear();
  }
};

// Two polynomial hashes modulo primes, with bases drawn per process: the table only proposes
// candidates, which are then compared byte by byte, so a collision costs time, never output.
struct LabelHasher {
  static constexpr std::uint64_t kMod1 = 1000000007, kMod2 = 998244353;
  std::uint64_t base1, base2;
  std::vector<std::uint32_t> pow1{1}, pow2{1};

  LabelHasher() {
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= reinterpret_cast<std::uintptr_t>(this);
    auto mix = [&seed] {
      seed += 0x9E3779B97F4A7C15ull;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      return z ^ (z >> 31);
    };
    base1 = 256 + mix() % (kMod1 - 512);
    base2 = 256 + mix() % (kMod2 - 512);
  }
  void growPowers(std::size_t n) {
    while (pow1.size() <= n) {
      pow1.push_back(static_cast<std::uint32_t>(pow1.back() * base1 % kMod1));
      pow2.push_back(static_cast<std::uint32_t>(pow2.back() * base2 % kMod2));
    }
  }
  std::uint64_t of(std::string_view s) const {
    std::uint64_t h1 = 0, h2 = 0;
    for (char c : s) {
      h1 = (h1 * base1 + static_cast<unsigned char>(c) + 1) % kMod1;
      h2 = (h2 * base2 + static_cast<unsigned char>(c) + 1) % kMod2;
    }
    return h1 << 32 | h2;
  }
  void prefixes(const std::string& s, std::vector<std::uint32_t>& h1,
                std::vector<std::uint32_t>& h2) const {
    h1.assign(s.size() + 1, 0);
    h2.assign(s.size() + 1, 0);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const std::uint64_t c = static_cast<unsigned char>(s[i]) + 1;
      h1[i + 1] = static_cast<std::uint32_t>((h1[i] * base1 + c) % kMod1);
      h2[i + 1] = static_cast<std::uint32_t>((h2[i] * base2 + c) % kMod2);
    }
  }
  std::uint64_t range(const LabelText& t, std::size_t b, std::size_t e) {
    growPowers(e - b);
    const std::uint64_t x1 =
        (t.hash1[e] + kMod1 * kMod1 - std::uint64_t{t.hash1[b]} * pow1[e - b]) % kMod1;
    const std::uint64_t x2 =
        (t.hash2[e] + kMod2 * kMod2 - std::uint64_t{t.hash2[b]} * pow2[e - b]) % kMod2;
    return x1 << 32 | x2;
  }
};

using ReferenceEntry = std::pair<const std::string, reference>;

// The definitions by the hash of their keys: an open-addressing table of (hash, definition)
// slots, so that a lookup reads one short run of slots and the one definition it proposes. A
// document may hold a hundred thousand definitions, and a node-based map would cost a cache
// miss per link for its bucket and another for its node.
class KeyIndex {
 public:
  void build(const Markdown& p, const LabelHasher& hasher) {
    std::size_t size = 16;
    while (size < 2 * p.refs.size())
      size *= 2;
    slots_.assign(size, Slot{});
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
    std::vector<const ReferenceEntry*> collected;
    if (p.refsInOrder.size() != p.refs.size()) {  // filled by other means than definitions
      for (const ReferenceEntry& entry : p.refs)
        collected.push_back(&entry);
    }
    const auto& entries = collected.empty() ? p.refsInOrder : collected;
    for (const ReferenceEntry* entry : entries) {
      const std::uint64_t h = hasher.of(entry->first);
      std::size_t i = home(h);
      while (slots_[i].entry != nullptr)
        i = (i + 1) & (slots_.size() - 1);
      slots_[i] = {h, entry};
    }
  }
  // The definition with hash h whose key is `key`, or nullptr.
  const reference* find(std::uint64_t h, std::string_view key) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = home(h); slots_[i].entry != nullptr; i = (i + 1) & (slots_.size() - 1))
      if (slots_[i].hash == h && slots_[i].entry->first == key) return &slots_[i].entry->second;
    return nullptr;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    const ReferenceEntry* entry = nullptr;
  };
  std::size_t home(std::uint64_t h) const {
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  std::vector<Slot> slots_;
  unsigned shift_ = 64;
};

// A fact about the paragraph, built on first use. Its storage outlives the paragraph: the next
// paragraph that needs a fact of this kind refills the same vectors instead of allocating.
template <class T>
class Fact {
 public:
  // The fact, made by `build` (from an empty T) unless it is known already.
  template <class Build>
  T& get(Build&& build) {
    if (!built_) {
      build(value_);
      built_ = true;
    }
    return value_;
  }
  void forget() {
    if (!built_) return;
    value_.clear();
    built_ = false;
  }

 private:
  T value_{};
  bool built_ = false;
};

}  // namespace detail

// The scan memory of one parser: facts about the paragraph being parsed, and an index of the
// reference keys that lives as long as `refs` does not change.
struct InlineScanMemory {
  bool active = false;
  std::string_view text;

  struct Facts {
    // Positions of single bytes, one set per byte asked about; the first `bytesKnown` hold for
    // this paragraph.
    std::vector<std::pair<char, detail::Positions>> bytes;
    std::size_t bytesKnown = 0;
    detail::Fact<detail::RunList> spaces, spacesAndNewlines;
    detail::Fact<detail::BacktickRuns> backticks;
    detail::Fact<detail::SkipScan> destination, title, angle;
    detail::Fact<detail::Positions> commentEnds;
    detail::Fact<detail::BracketMatch> brackets;
    detail::Fact<detail::EmphasisScan> stars, underscores;
    detail::Fact<detail::LabelText> labels;
    std::size_t spaceRunFrom = 0, spaceRunEnd = 0;  // the last run of spaces looked at

    // Forgets this paragraph's facts, keeping their storage.
    void forget();
  } facts;

  detail::LabelHasher hasher;
  std::size_t keysVersion = std::numeric_limits<std::size_t>::max();
  std::size_t keysCount = 0;
  detail::KeyIndex keys;

  std::size_t none() const { return text.size(); }

  const detail::Positions& bytes(char b) {
    for (std::size_t k = 0; k < facts.bytesKnown; ++k)
      if (facts.bytes[k].first == b) return facts.bytes[k].second;
    if (facts.bytesKnown == facts.bytes.size()) facts.bytes.emplace_back();
    auto& [c, list] = facts.bytes[facts.bytesKnown++];
    c = b;
    for (std::size_t i = text.find(b); i != std::string_view::npos; i = text.find(b, i + 1))
      list.add(i);
    list.index(text.size());
    return list;
  }
  const detail::RunList& spaces() {
    return facts.spaces.get([&](detail::RunList& r) { r.build(text, detail::isSpace); });
  }
  const detail::RunList& spacesAndNewlines() {
    return facts.spacesAndNewlines.get(
        [&](detail::RunList& r) { r.build(text, detail::isSpaceOrNewline); });
  }
  const detail::BacktickRuns& backticks() {
    return facts.backticks.get([&](detail::BacktickRuns& r) { r.build(text); });
  }
  const detail::SkipScan& skipScan(detail::Fact<detail::SkipScan>& slot, bool (*stop)(char)) {
    return slot.get([&](detail::SkipScan& k) { k.build(text, stop); });
  }
  const detail::Positions& commentEnds() {
    return facts.commentEnds.get([&](detail::Positions& list) {
      for (std::size_t i = text.find("-->"); i != std::string_view::npos;
           i = text.find("-->", i + 1))
        list.add(i + 2);
      list.index(text.size());
    });
  }
  const detail::BracketMatch& brackets() {
    return facts.brackets.get([&](detail::BracketMatch& b) { b.build(text); });
  }
  detail::EmphasisScan& emphasis(char c) {
    detail::Fact<detail::EmphasisScan>& slot = c == '*' ? facts.stars : facts.underscores;
    return slot.get([&](detail::EmphasisScan& w) { w.build(text, c); });
  }
  const detail::LabelText& labels();
  void fillLabels(detail::LabelText& t) const;
  void indexKeys(const Markdown& p);
};

namespace detail {

// The bytes a use of the definition takes from the reference-expansion budget.
std::size_t referenceCost(const reference& r);

// The scans a handler makes over the text it sees (`d_`): answered from the scan memory when
// the text lies in the paragraph being parsed, else by walking the bytes. Positions are
// relative to the text; "none" is the text's length.
class Scans {
 public:
  // Plain scans over `d`, for callers outside a parse.
  explicit Scans(std::string_view d) : d_(d) {}
  Scans(Markdown& p, std::string_view d) : d_(d), p_(&p) {
    InlineScanMemory* m = p.inlineScans.get();
    if (m == nullptr || !m->active || p.plainInlineScans || d.empty()) return;
    std::less<const char*> before;
    const char* lo = m->text.data();
    const char* hi = lo + m->text.size();
    if (before(d.data(), lo) || before(hi, d.data() + d.size())) return;
    m_ = m;
    a_ = static_cast<std::size_t>(d.data() - lo);
  }

  std::size_t size() const { return d_.size(); }
  bool remembered() const { return m_ != nullptr; }

  // First position at or after i holding b.
  std::size_t find(std::size_t i, char b) const {
    if (i >= d_.size()) return d_.size();
    if (m_ == nullptr) return clip(d_.find(b, i));
    return rel(m_->bytes(b).next(a_ + i, m_->none()));
  }

  // End of the white space starting at i.
  std::size_t spaceEnd(std::size_t i) const {
    if (i >= d_.size()) return d_.size();
    if (m_ == nullptr) {
      while (i < d_.size() && isSpace(d_[i]))
        ++i;
      return i;
    }
    return rel(m_->spaces().endFrom(a_ + i));
  }

  // The smallest s >= lo such that the bytes from s up to e are all white space.
  std::size_t spaceStart(std::size_t e, std::size_t lo) const {
    if (e <= lo || !isSpace(d_[e - 1])) return e;
    if (m_ == nullptr) {
      while (e > lo && isSpace(d_[e - 1]))
        --e;
      return e;
    }
    const std::size_t s = m_->spaces().beginOf(a_ + e - 1);
    return s <= a_ + lo ? lo : s - a_;
  }

  // End of the run of spaces starting at i (spaces only).
  std::size_t spaceRunEnd(std::size_t i) const {
    if (m_ == nullptr) {
      while (i < d_.size() && d_[i] == ' ')
        ++i;
      return i;
    }
    // The scanner asks at every space of a run in turn: remember the run's end.
    InlineScanMemory::Facts& f = m_->facts;
    const std::size_t x = a_ + i;
    if (!(f.spaceRunFrom <= x && x < f.spaceRunEnd)) {
      std::size_t j = x;
      while (j < m_->text.size() && m_->text[j] == ' ')
        ++j;
      f.spaceRunFrom = x;
      f.spaceRunEnd = j;
    }
    return rel(f.spaceRunEnd);
  }

  // A backslash-stepping scan from i to the first stop byte of its kind.
  std::size_t destinationStop(std::size_t i) const {
    return skipScan(i, m_ ? &m_->facts.destination : nullptr, isDestinationStop);
  }
  std::size_t titleStop(std::size_t i) const {
    return skipScan(i, m_ ? &m_->facts.title : nullptr, isTitleStop);
  }
  std::size_t angleStop(std::size_t i) const {
    return skipScan(i, m_ ? &m_->facts.angle : nullptr, isAngleStop);
  }

  // First ">" at or after i that ends a "-->".
  std::size_t commentEnd(std::size_t i) const {
    if (i >= d_.size()) return d_.size();
    if (m_ == nullptr) {
      std::size_t q = d_.find("-->", i >= 2 ? i - 2 : 0);
      return q == std::string_view::npos ? d_.size() : q + 2;
    }
    return rel(m_->commentEnds().next(a_ + i, m_->none()));
  }

  // For text starting at a link opener: the "]" that closes it, and whether a line feed
  // comes before it; size() when the brackets never close.
  std::size_t linkTextEnd(bool& multiLine) const {
    if (m_ == nullptr) {
      std::int64_t level = 1;
      multiLine = false;
      std::size_t i = 1;
      for (; i < d_.size(); ++i) {
        if (d_[i] == '\n') {
          multiLine = true;
        } else if (d_[i - 1] == '\\') {
          continue;
        } else if (d_[i] == '[') {
          ++level;
        } else if (d_[i] == ']' && --level == 0) {
          break;
        }
      }
      return i;
    }
    const std::size_t q = rel(m_->brackets().from(a_));
    multiLine = q < d_.size() && find(1, '\n') < q;
    return q;
  }

  // For text starting at a backtick run: its length (within the text).
  std::size_t backtickRun() const {
    if (m_ == nullptr) {
      std::size_t n = 0;
      while (n < d_.size() && d_[n] == '`')
        ++n;
      return n;
    }
    return rel(m_->backticks().runs.endFrom(a_));
  }

  // For text starting at a run of nb backticks: the end of the closing run (the first run of
  // at least nb backticks after the opening one, of which nb close), or 0 for none.
  std::size_t backtickCloser(std::size_t nb) const {
    if (m_ == nullptr) {
      std::size_t count = 0, i = nb;
      for (; i < d_.size() && count < nb; ++i)
        count = d_[i] == '`' ? count + 1 : 0;
      return count < nb ? 0 : i;
    }
    if (nb >= d_.size()) return 0;
    const std::size_t r = m_->backticks().firstAtLeast(a_ + nb, nb, m_->none());
    return r + nb <= a_ + d_.size() ? r + nb - a_ : 0;
  }

  // The emphasis closer search on the text from i, as helperFindEmphChar(text from i, c).
  std::size_t emphasisCloser(std::size_t i, char c) const;
  // The double rule from i: the position of the closing pair, or size() for none.
  std::size_t doubleCloser(char c) const;

  // The definition whose key the link text from b to e gives (line feeds turned into spaces,
  // or dropped after a space), or nullptr; within the budget.
  const reference* lookupText(std::size_t b, std::size_t e, bool multiLine) const;
  // The definition for the label from b to e as written, or nullptr; within the budget.
  const reference* lookupLabel(std::size_t b, std::size_t e) const;

 private:
  std::size_t clip(std::size_t r) const { return r == std::string_view::npos ? d_.size() : r; }
  std::size_t rel(std::size_t x) const { return x >= a_ + d_.size() ? d_.size() : x - a_; }

  std::size_t skipScan(std::size_t i, Fact<SkipScan>* slot, bool (*stop)(char)) const {
    if (i >= d_.size()) return d_.size();
    if (slot == nullptr) {
      while (i < d_.size()) {
        if (d_[i] == '\\') {
          i += 2;
        } else if (stop(d_[i])) {
          return i;
        } else {
          ++i;
        }
      }
      return d_.size();
    }
    return rel(m_->skipScan(*slot, stop).from(a_ + i, m_->none()));
  }

  std::size_t walk(EmphasisScan& w, std::size_t j, char c) const;
  const reference* lookupLow(std::size_t b, std::size_t e) const;

  std::string_view d_;
  Markdown* p_ = nullptr;
  InlineScanMemory* m_ = nullptr;
  std::size_t a_ = 0;  // paragraph position of d_[0]
};

// Turns the scan memory on for the paragraph that a top-level call parses, when the paragraph is
// worth it, and drops what it learnt when the call ends.
class RememberedParagraph {
 public:
  RememberedParagraph(Markdown& p, std::string_view data);
  ~RememberedParagraph();
  RememberedParagraph(const RememberedParagraph&) = delete;
  RememberedParagraph& operator=(const RememberedParagraph&) = delete;

 private:
  InlineScanMemory* m_ = nullptr;
};

}  // namespace detail
}  // namespace tarnwick
