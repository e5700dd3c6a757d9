// The inline parser: the scanner loop, its handlers (code spans, line breaks, escapes,
// entities, emphasis, links and images, angle brackets), and the scan memory that keeps the
// whole pass close to linear.
//
// Why a scan memory: the scanner tries a handler at every trigger byte, and a handler that finds
// no construct leaves the byte as text, so the scanner tries the next byte. Many handlers scan
// forward for a closer ("]", ")", ">", "-->", a backtick run), and on text full of openers
// without closers each opener would rescan the rest of the paragraph. Every such scan is a
// function of the paragraph's bytes and of the position it starts from, so its answers can be
// looked up instead: each kind of scan is built once per paragraph (lazily, on first use) as a
// sorted list of the positions where its answer changes, and a query is a binary search. The
// results are exactly those of the plain scans, which stay in place behind `plainInlineScans`
// for the tests to compare against.
//
// Nested calls (emphasis and link text) parse sub-ranges of the same paragraph, so the facts
// are kept in paragraph positions and clipped to the end of the text each handler sees.
#include "tarnwick/inline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tarnwick/block.h"
#include "tarnwick/positions.h"
#include "unitext/unitext.h"

namespace tarnwick {

namespace {

using detail::BacktickRuns;
using detail::BracketMatch;
using detail::Pos;
using detail::Positions;
using detail::RunList;
using detail::SkipScan;

// The six white-space bytes the inline rules test for.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isSpaceOrNewline(char c) {
  return c == ' ' || c == '\n';
}
bool isDestinationStop(char c) {
  return c == ')' || c == '\'' || c == '"';
}
bool isTitleStop(char c) {
  return c == ')';
}
bool isAngleStop(char c) {
  return c == '>' || c == '\'' || c == '"' || isSpace(c);
}
bool isQuote(char c) {
  return c == '\'' || c == '"';
}

Node* newText(Markdown& p, std::string_view literal) {
  Node* t = p.tree.NewNode(NodeType::Text);
  t->Literal = literal;
  return t;
}

// --- Remembered scans over one paragraph ---
// Positions are paragraph positions; "none" is the paragraph's length.

// The closer search of the emphasis rules, remembered per candidate. A search walks from
// candidate to candidate (unescaped delimiters, backticks and "["), skipping stretches; where
// it goes from a candidate on depends only on that candidate and on the end of the text, so
// each candidate keeps its outcome with the text end it holds for. Texts are nested or
// disjoint and end at different positions, so the end names the text.
struct EmphasisScan {
  Positions cand;
  std::vector<Pos> walkEnd, walkResult;      // per candidate: text end + 1, outcome
  Positions delims;                          // every delimiter byte
  std::vector<Pos> doubleEnd, doubleResult;  // per delimiter: the double rule's outcome
  std::vector<std::size_t> path;             // scratch

  void build(std::string_view s, char c) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char b = s[i];
      if ((b == c || b == '`' || b == '[') && !(i > 0 && s[i - 1] == '\\')) cand.add(i);
      if (b == c) delims.add(i);
    }
    cand.index(s.size());
    delims.index(s.size());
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

}  // namespace

// The scan memory of one parser: facts about the paragraph being parsed, and an index of the
// reference keys that lives as long as `refs` does not change.
struct InlineScanMemory {
  bool active = false;
  std::string_view text;

  struct Facts {
    std::vector<std::pair<char, Positions>> bytes;  // looked up anew for each query
    std::optional<RunList> spaces, spacesAndNewlines;
    std::optional<BacktickRuns> backticks;
    std::optional<SkipScan> destination, title, angle;
    std::optional<Positions> commentEnds;
    std::optional<BracketMatch> brackets;
    std::optional<EmphasisScan> stars, underscores;
    std::optional<LabelText> labels;
    std::size_t spaceRunFrom = 0, spaceRunEnd = 0;  // the last run of spaces looked at
  } facts;

  LabelHasher hasher;
  std::size_t keysVersion = std::numeric_limits<std::size_t>::max();
  std::size_t keysCount = 0;
  KeyIndex keys;

  std::size_t none() const { return text.size(); }

  const Positions& bytes(char b) {
    for (auto& [c, list] : facts.bytes)
      if (c == b) return list;
    Positions& list = facts.bytes.emplace_back(b, Positions{}).second;
    for (std::size_t i = text.find(b); i != std::string_view::npos; i = text.find(b, i + 1))
      list.add(i);
    list.index(text.size());
    return list;
  }
  const RunList& spaces() {
    if (!facts.spaces) facts.spaces.emplace().build(text, isSpace);
    return *facts.spaces;
  }
  const RunList& spacesAndNewlines() {
    if (!facts.spacesAndNewlines) facts.spacesAndNewlines.emplace().build(text, isSpaceOrNewline);
    return *facts.spacesAndNewlines;
  }
  const BacktickRuns& backticks() {
    if (!facts.backticks) facts.backticks.emplace().build(text);
    return *facts.backticks;
  }
  const SkipScan& skipScan(std::optional<SkipScan>& slot, bool (*stop)(char)) {
    if (!slot) slot.emplace().build(text, stop);
    return *slot;
  }
  const Positions& commentEnds() {
    if (!facts.commentEnds) {
      Positions& list = facts.commentEnds.emplace();
      for (std::size_t i = text.find("-->"); i != std::string_view::npos;
           i = text.find("-->", i + 1))
        list.add(i + 2);
      list.index(text.size());
    }
    return *facts.commentEnds;
  }
  const BracketMatch& brackets() {
    if (!facts.brackets) facts.brackets.emplace().build(text);
    return *facts.brackets;
  }
  EmphasisScan& emphasis(char c) {
    std::optional<EmphasisScan>& slot = c == '*' ? facts.stars : facts.underscores;
    if (!slot) slot.emplace().build(text, c);
    return *slot;
  }
  const LabelText& labels();
  void indexKeys(const Markdown& p);
};

const LabelText& InlineScanMemory::labels() {
  if (facts.labels) return *facts.labels;
  LabelText& t = facts.labels.emplace();
  t.low.reserve(text.size());
  t.at.assign(text.size() + 1, 0);
  for (std::size_t i = 0; i < text.size();) {
    t.at[i] = static_cast<Pos>(t.low.size());
    const char b = text[i];
    if (static_cast<unsigned char>(b) >= 0x80) {
      // A run of non-ASCII bytes is lower-cased as a whole; ASCII bytes always end a UTF-8
      // sequence, so the run maps exactly as it does inside any text that contains it.
      std::size_t j = i;
      while (j < text.size() && static_cast<unsigned char>(text[j]) >= 0x80)
        ++j;
      t.low += unitext::ToLower(text.substr(i, j - i));
      for (std::size_t k = i + 1; k < j; ++k)
        t.at[k] = static_cast<Pos>(t.low.size());
      i = j;
      continue;
    }
    if (b == '\n') {
      if (!(i > 0 && text[i - 1] == ' ')) t.low += ' ';
    } else {
      t.low += (b >= 'A' && b <= 'Z') ? static_cast<char>(b - 'A' + 'a') : b;
    }
    ++i;
  }
  t.at[text.size()] = static_cast<Pos>(t.low.size());
  hasher.prefixes(t.low, t.hash1, t.hash2);
  return t;
}

void InlineScanMemory::indexKeys(const Markdown& p) {
  if (keysVersion == p.refsVersion && keysCount == p.refs.size()) return;
  keys.build(p, hasher);
  keysVersion = p.refsVersion;
  keysCount = p.refs.size();
}

namespace {

// Reference bytes that links and images may take from definitions: max(16 x input, 1 MiB).
std::size_t referenceBudget(const Markdown& p) {
  constexpr std::size_t kFloor = std::size_t{1} << 20;
  const std::size_t cap = std::numeric_limits<std::size_t>::max() / 16;
  return p.inputSize > cap ? std::numeric_limits<std::size_t>::max()
                           : std::max(16 * p.inputSize, kFloor);
}

std::size_t referenceCost(const reference& r) {
  return r.link.size() + r.title.size();
}

// The definition, or nullptr when using it would pass the budget.
const reference* affordable(const Markdown& p, const reference* r) {
  if (r == nullptr) return nullptr;
  const std::size_t budget = referenceBudget(p);
  const std::size_t cost = referenceCost(*r);
  return cost <= budget && p.refBytesUsed <= budget - cost ? r : nullptr;
}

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

  std::size_t skipScan(std::size_t i, std::optional<SkipScan>* slot, bool (*stop)(char)) const {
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

// The closer search in paragraph positions, from the search state at j (about to look for the
// next candidate): the position it returns, or none. See helperFindEmphChar for the rules.
std::size_t Scans::walk(EmphasisScan& w, std::size_t j, char c) const {
  const std::size_t none = m_->none();
  const std::size_t end = a_ + d_.size();
  const Pos tag = static_cast<Pos>(end + 1);
  const std::string_view s = m_->text;
  auto firstC = [&](std::size_t from, std::size_t bound) {
    const std::size_t x = w.delims.next(from, none);
    return x < bound ? x : none;
  };
  w.path.clear();
  std::size_t result = none;
  for (;;) {
    const std::size_t k = w.cand.below(j);
    if (k == w.cand.size() || w.cand[k] >= end) break;
    if (w.walkEnd[k] == tag) {
      result = w.walkResult[k];
      break;
    }
    w.path.push_back(k);
    const std::size_t x = w.cand[k];
    if (s[x] == c) {
      result = x;
      break;
    }
    if (s[x] == '`') {
      const std::size_t q = std::min(m_->bytes('`').next(x + 1, none), end);
      const std::size_t fallback = firstC(x + 1, q);
      if (q == end) {
        result = fallback;
        break;
      }
      j = q + 1;
      continue;
    }
    // "[": its stretch, then possibly a "[...]" or "(...)" right after.
    const std::size_t q = std::min(m_->bytes(']').next(x + 1, none), end);
    const std::size_t fallback = firstC(x + 1, q);
    if (q == end) {
      result = fallback;
      break;
    }
    const std::size_t i = std::min(m_->spacesAndNewlines().endFrom(q + 1), end);
    if (i >= end) {
      result = fallback;
      break;
    }
    if (s[i] != '[' && s[i] != '(') {
      if (fallback != none) {
        result = fallback;
        break;
      }
      j = i;
      continue;
    }
    const std::size_t r = std::min(m_->bytes(s[i] == '[' ? ']' : ')').next(i + 1, none), end);
    if (fallback == none) {
      const std::size_t early = firstC(i + 1, r);
      if (early != none) {
        result = early;
        break;
      }
    }
    if (r == end) {
      result = fallback;
      break;
    }
    j = r + 1;
  }
  for (std::size_t k : w.path) {
    w.walkEnd[k] = tag;
    w.walkResult[k] = static_cast<Pos>(result);
  }
  return result;
}

std::size_t Scans::emphasisCloser(std::size_t i, char c) const {
  if (m_ == nullptr) return helperFindEmphChar(d_.substr(std::min(i, d_.size())), c);
  if (i >= d_.size()) return 0;
  const std::size_t x = walk(m_->emphasis(c), a_ + i, c);
  return x == m_->none() || x == a_ + i ? 0 : x - (a_ + i);
}

std::size_t Scans::doubleCloser(char c) const {
  const std::size_t n = d_.size();
  auto closes = [&](std::size_t q) { return q + 1 < n && d_[q + 1] == c && !isSpace(d_[q - 1]); };
  if (m_ == nullptr) {
    for (std::size_t i = 0; i < n;) {
      const std::size_t found = emphasisCloser(i, c);
      if (found == 0) return n;
      const std::size_t q = i + found;
      if (closes(q)) return q;
      i = q + 1;
    }
    return n;
  }
  // Each candidate passed over leads to the same next search whoever reached it, so the
  // outcome is kept per delimiter.
  EmphasisScan& w = m_->emphasis(c);
  const Pos tag = static_cast<Pos>(a_ + n + 1);
  std::vector<std::size_t> path;
  std::size_t result = n;
  for (std::size_t i = 0; i < n;) {
    const std::size_t found = emphasisCloser(i, c);
    if (found == 0) break;
    const std::size_t q = i + found;
    const std::size_t k = w.delims.below(a_ + q);
    if (w.doubleEnd[k] == tag) {
      result = w.doubleResult[k] == a_ + n ? n : w.doubleResult[k] - a_;
      break;
    }
    path.push_back(k);
    if (closes(q)) {
      result = q;
      break;
    }
    i = q + 1;
  }
  for (std::size_t k : path) {
    w.doubleEnd[k] = tag;
    w.doubleResult[k] = static_cast<Pos>(a_ + result);
  }
  return result;
}

const reference* Scans::lookupLow(std::size_t b, std::size_t e) const {
  if (p_->refs.empty()) return nullptr;
  m_->indexKeys(*p_);
  const LabelText& t = m_->labels();
  const std::size_t lb = t.at[a_ + b], le = t.at[a_ + e];
  const std::string_view key = std::string_view(t.low).substr(lb, le - lb);
  return affordable(*p_, m_->keys.find(m_->hasher.range(t, lb, le), key));
}

const reference* Scans::lookupText(std::size_t b, std::size_t e, bool multiLine) const {
  if (m_ != nullptr) return lookupLow(b, e);
  std::string_view text = d_.substr(b, e - b);
  if (!multiLine) return affordable(*p_, getRef(*p_, text));
  std::string joined;
  joined.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      joined += text[i];
    } else if (d_[b + i - 1] != ' ') {  // the byte before the text is its opener
      joined += ' ';
    }
  }
  return affordable(*p_, getRef(*p_, joined));
}

const reference* Scans::lookupLabel(std::size_t b, std::size_t e) const {
  if (m_ == nullptr) return affordable(*p_, getRef(*p_, d_.substr(b, e - b)));
  // No key holds a line feed, and without one the lower-cased text is the label's key.
  if (find(b, '\n') < e) return nullptr;
  return lookupLow(b, e);
}

}  // namespace

// --- The scanner ---

namespace {

// Turns the scan memory on for the paragraph that a top-level call parses, when the paragraph is
// worth it, and drops what it learnt when the call ends.
class RememberedParagraph {
 public:
  RememberedParagraph(Markdown& p, std::string_view data) {
    // Positions are 32-bit; a larger paragraph is scanned plainly, as is a short one.
    if (p.nesting != 0 || data.size() < p.rememberScansFrom ||
        data.size() >= std::numeric_limits<Pos>::max() - 2) {
      return;
    }
    if (!p.inlineScans) p.inlineScans = std::make_shared<InlineScanMemory>();
    m_ = p.inlineScans.get();
    m_->text = data;
    m_->active = true;
  }
  ~RememberedParagraph() {
    if (m_ == nullptr) return;
    m_->active = false;
    m_->facts = InlineScanMemory::Facts{};
  }
  RememberedParagraph(const RememberedParagraph&) = delete;
  RememberedParagraph& operator=(const RememberedParagraph&) = delete;

 private:
  InlineScanMemory* m_ = nullptr;
};

}  // namespace

void parseInline(Markdown& p, Node* node, std::string_view data) {
  if (p.nesting >= p.maxNesting || data.empty()) return;
  const RememberedParagraph remembered(p, data);
  const bool top = p.nesting == 0;
  auto done = [&] {
    if (top && p.inlineChildrenDone) p.inlineChildrenDone(node);
  };
  ++p.nesting;
  std::size_t beg = 0;
  std::size_t end = 0;
  while (end < data.size()) {
    inlineParser handler = p.inlineCallback[static_cast<unsigned char>(data[end])];
    if (handler == nullptr) {
      ++end;
      continue;
    }
    InlineResult r = handler(p, data, end);
    if (r.consumed == 0) {
      ++end;
      continue;
    }
    node->AppendChild(newText(p, data.substr(beg, end - beg)));
    if (r.node != nullptr) node->AppendChild(r.node);
    end += r.consumed;
    beg = end;
    done();
  }
  if (beg < data.size()) {
    std::string_view rest = data.substr(beg);
    if (rest.back() == '\n') rest.remove_suffix(1);
    node->AppendChild(newText(p, rest));
    done();
  }
  --p.nesting;
}

// --- Code spans, line breaks, escapes, entities ---

InlineResult codeSpan(Markdown& p, std::string_view data, std::size_t offset) {
  std::string_view t = data.substr(offset);
  Scans scans(p, t);
  const std::size_t nb = scans.backtickRun();
  const std::size_t end = scans.backtickCloser(nb);
  if (end == 0) return {};
  std::size_t b = nb;
  while (b < end && t[b] == ' ')
    ++b;
  std::size_t e = end - nb;
  while (e > b && t[e - 1] == ' ')
    --e;
  if (b == e) return {end, nullptr};  // empty or all-space content: the span vanishes
  Node* code = p.tree.NewNode(NodeType::Code);
  code->Literal = t.substr(b, e - b);
  return {end, code};
}

InlineResult maybeLineBreak(Markdown& p, std::string_view data, std::size_t offset) {
  Scans scans(p, data);
  const std::size_t after = scans.spaceRunEnd(offset);
  if (after >= data.size() || data[after] != '\n') return {};
  const std::size_t k = after - offset;
  if (k < 2) return {k, nullptr};  // a single space before a line feed is dropped
  return {k + 1, p.tree.NewNode(NodeType::Hardbreak)};
}

InlineResult lineBreak(Markdown&, std::string_view, std::size_t) {
  // Every line feed a hard break is an optional feature this engine does not implement.
  return {};
}

InlineResult escape(Markdown& p, std::string_view data, std::size_t offset) {
  std::string_view t = data.substr(offset);
  if (t.size() < 2) return {2, nullptr};  // a final backslash is dropped
  if (escapeChars.find(t[1]) == std::string_view::npos) return {};
  return {2, newText(p, t.substr(1, 1))};
}

InlineResult entity(Markdown& p, std::string_view data, std::size_t offset) {
  static constexpr std::string_view kAmpersand = "&";
  std::string_view t = data.substr(offset);
  std::size_t e = t.size() >= 2 && t[1] == '#' ? 2 : 1;
  while (e < t.size() && isAlnum(t[e]))
    ++e;
  if (e >= t.size() || t[e] != ';') return {};
  std::string_view literal = t.substr(0, e + 1);
  return {e + 1, newText(p, literal == "&amp;" ? kAmpersand : literal)};
}

void unescapeText(std::string& out, std::string_view src) {
  std::size_t i = 0;
  while (i < src.size()) {
    const std::size_t j = src.find('\\', i);
    if (j == std::string_view::npos) {
      out.append(src.substr(i));
      return;
    }
    out.append(src.substr(i, j - i));
    if (j + 1 < src.size()) out.push_back(src[j + 1]);
    i = j + 2;
  }
}

// --- Emphasis ---

std::size_t helperFindEmphChar(std::string_view u, char c) {
  const std::size_t n = u.size();
  std::size_t i = 0;
  for (;;) {
    while (i < n && u[i] != c && u[i] != '`' && u[i] != '[')
      ++i;
    if (i >= n) return 0;
    if (i > 0 && u[i - 1] == '\\') {  // escaped delimiters, backticks and brackets are ignored
      ++i;
      continue;
    }
    if (u[i] == c) return i;
    std::size_t fallback = 0;
    if (u[i] == '`') {
      for (++i; i < n && u[i] != '`'; ++i)
        if (fallback == 0 && u[i] == c) fallback = i;
      if (i >= n) return fallback;
      ++i;
      continue;
    }
    // "[": skip to "]", then past spaces and line feeds.
    for (++i; i < n && u[i] != ']'; ++i)
      if (fallback == 0 && u[i] == c) fallback = i;
    ++i;
    while (i < n && (u[i] == ' ' || u[i] == '\n'))
      ++i;
    if (i >= n) return fallback;
    if (u[i] != '[' && u[i] != '(') {
      if (fallback > 0) return fallback;
      continue;
    }
    const char close = u[i] == '[' ? ']' : ')';
    for (++i; i < n && u[i] != close; ++i)
      if (fallback == 0 && u[i] == c) return i;
    if (i >= n) return fallback;
    ++i;
  }
}

InlineResult helperEmphasis(Markdown& p, std::string_view u, char c) {
  // The triple rule hands over text that starts with two delimiters; the search then begins
  // one byte in.
  const std::size_t from = u.size() > 1 && u[0] == c && u[1] == c ? 1 : 0;
  const std::size_t found = Scans(p, u).emphasisCloser(from, c);
  if (found == 0) return {};
  const std::size_t q = from + found;
  if (q + 1 < u.size() && u[q + 1] == c) return {};  // the candidate starts a longer run
  if (isSpace(u[q - 1])) return {};
  Node* emph = p.tree.NewNode(NodeType::Emph);
  parseInline(p, emph, u.substr(0, q));
  return {q + 1, emph};
}

InlineResult helperDoubleEmphasis(Markdown& p, std::string_view u, char c) {
  const std::size_t q = Scans(p, u).doubleCloser(c);
  if (q >= u.size()) return {};
  Node* strong = p.tree.NewNode(NodeType::Strong);
  parseInline(p, strong, u.substr(0, q));
  return {q + 2, strong};
}

InlineResult helperTripleEmphasis(Markdown& p, std::string_view t, std::size_t offset, char c) {
  std::string_view u = t.substr(offset);
  const std::size_t q = Scans(p, u).emphasisCloser(0, c);
  if (q == 0 || isSpace(u[q - 1])) return {};
  if (q + 2 < u.size() && u[q + 1] == c && u[q + 2] == c) {
    Node* strong = p.tree.NewNode(NodeType::Strong);
    Node* emph = p.tree.NewNode(NodeType::Emph);
    strong->AppendChild(emph);
    parseInline(p, emph, u.substr(0, q));
    return {q + 3, strong};
  }
  // The first candidate closes fewer than three. A pair hands the text from the second opening
  // delimiter to the single rule, a single one the text from the third to the double rule;
  // both texts start with a delimiter, so neither finds a closer, and the scanner goes on to
  // try the rest of the opening run.
  const bool pair = q + 1 < u.size() && u[q + 1] == c;
  const std::size_t back = pair ? 2 : 1;
  InlineResult r = pair ? helperEmphasis(p, t.substr(offset - 2), c)
                        : helperDoubleEmphasis(p, t.substr(offset - 1), c);
  if (r.consumed <= back) return {};
  return {r.consumed - back, r.node};
}

InlineResult emphasis(Markdown& p, std::string_view data, std::size_t offset) {
  std::string_view t = data.substr(offset);
  const char c = t[0];
  const std::size_t n = t.size();
  auto opened = [](InlineResult r, std::size_t delims) {
    return r.consumed == 0 ? InlineResult{} : InlineResult{r.consumed + delims, r.node};
  };
  if (n > 2 && t[1] != c) {
    if (isSpace(t[1])) return {};
    return opened(helperEmphasis(p, t.substr(1), c), 1);
  }
  if (n > 3 && t[1] == c && t[2] != c) {
    if (isSpace(t[2])) return {};
    return opened(helperDoubleEmphasis(p, t.substr(2), c), 2);
  }
  if (n > 4 && t[1] == c && t[2] == c && t[3] != c) {
    if (isSpace(t[3])) return {};
    return opened(helperTripleEmphasis(p, t, 3, c), 3);
  }
  return {};
}

// --- Links and images ---

namespace {

// Where a link form found its destination and title, and where it ends (in the link's text
// t, from its opening bracket).
struct LinkTarget {
  std::string_view destination;
  std::optional<std::string_view> title;
  const reference* ref = nullptr;
  std::size_t end = 0;
};

// The inline form from the "(" at i.
bool inlineTarget(const Scans& scans, std::string_view t, std::size_t i, LinkTarget& out) {
  const std::size_t linkB = scans.spaceEnd(i + 1);
  const std::size_t stop = scans.destinationStop(linkB);
  if (stop >= t.size()) return false;
  std::size_t linkE = stop;
  std::size_t close = stop;
  if (isQuote(t[stop])) {
    const std::size_t titleB = stop + 1;
    close = scans.titleStop(titleB);
    if (close >= t.size()) return false;
    // The closing quote is the last byte before ")" that is not white space, and it cannot
    // be the opening one: with nothing between them there is no title.
    const std::size_t titleE = close > titleB ? scans.spaceStart(close, titleB + 1) - 1 : 0;
    if (close > titleB && isQuote(t[titleE])) {
      if (titleE > titleB) out.title = t.substr(titleB, titleE - titleB);
    } else {
      linkE = close;  // the would-be title belongs to the destination
    }
  }
  std::size_t b = linkB;
  std::size_t e = scans.spaceStart(linkE, linkB);
  if (b < e && t[b] == '<') ++b;
  if (e > b && t[e - 1] == '>') --e;
  out.destination = t.substr(b, e - b);
  out.end = close + 1;
  return true;
}

// The full and collapsed reference forms from the "[" at i.
bool referenceTarget(const Scans& scans, std::string_view t, std::size_t i, std::size_t txtE,
                     bool multiLine, LinkTarget& out) {
  const std::size_t labelB = i + 1;
  const std::size_t labelE = scans.find(labelB, ']');
  if (labelE >= t.size()) return false;
  out.ref =
      labelE == labelB ? scans.lookupText(1, txtE, multiLine) : scans.lookupLabel(labelB, labelE);
  if (out.ref == nullptr) return false;
  out.end = labelE + 1;
  return true;
}

}  // namespace

InlineResult link(Markdown& p, std::string_view data, std::size_t offset) {
  if (p.insideLink && ((offset > 0 && data[offset - 1] == '[') ||
                       (offset + 1 < data.size() && data[offset + 1] == '^')))
    return {};
  const std::size_t start = offset;
  const bool image = data[offset] == '!';
  if (image) ++offset;
  std::string_view t = data.substr(offset);
  Scans scans(p, t);

  bool multiLine = false;
  const std::size_t txtE = scans.linkTextEnd(multiLine);
  if (txtE >= t.size()) return {};

  LinkTarget target;
  const std::size_t i = scans.spaceEnd(txtE + 1);
  if (i < t.size() && t[i] == '(') {
    if (!inlineTarget(scans, t, i, target)) return {};
  } else if (i + 1 < t.size() && t[i] == '[' && t[i + 1] != '^') {
    if (!referenceTarget(scans, t, i, txtE, multiLine, target)) return {};
  } else {
    target.ref = scans.lookupText(1, txtE, multiLine);
    if (target.ref == nullptr) return {};
    target.end = txtE + 1;  // white space after the text stays text
  }
  if (target.ref != nullptr) {
    target.destination = target.ref->link;
    target.title = target.ref->title;
  }

  std::string destination;
  unescapeText(destination, target.destination);
  if (destination.empty()) return {};
  if (!image && txtE == 1) return {};
  if (target.ref != nullptr) p.refBytesUsed += referenceCost(*target.ref);

  Node* n = p.tree.NewNode(image ? NodeType::Image : NodeType::Link);
  n->Destination = p.tree.Keep(std::move(destination));
  n->Title = target.title;
  std::string_view text = t.substr(1, txtE - 1);
  if (image) {
    n->AppendChild(newText(p, text));  // alt text stays as written
  } else {
    const bool saved = p.insideLink;
    p.insideLink = true;
    parseInline(p, n, text);
    p.insideLink = saved;
  }
  return {offset - start + target.end, n};
}

InlineResult maybeImage(Markdown& p, std::string_view data, std::size_t offset) {
  if (offset + 1 < data.size() && data[offset + 1] == '[') return link(p, data, offset);
  return {};
}

InlineResult maybeInlineFootnote(Markdown& p, std::string_view data, std::size_t offset) {
  // Footnotes are off: the "^" acts as one more opening bracket.
  if (offset + 1 < data.size() && data[offset + 1] == '[') return link(p, data, offset);
  return {};
}

// --- Angle brackets ---

std::size_t isMailtoAutoLink(std::string_view data) {
  std::size_t ats = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char ch = data[i];
    if (isAlnum(ch) || ch == '-' || ch == '.' || ch == '_') continue;
    if (ch == '@') {
      ++ats;
    } else if (ch == '>') {
      return ats == 1 ? i + 1 : 0;
    } else {
      return 0;
    }
  }
  return 0;
}

std::string_view stripMailto(std::string_view bytes) {
  if (bytes.starts_with("mailto://")) return bytes.substr(9);
  if (bytes.starts_with("mailto:")) return bytes.substr(7);
  return bytes;
}

namespace {

TagLength classifyTag(const Scans& scans, std::string_view t) {
  if (t.size() < 3 || t[0] != '<') return {};
  std::size_t i = t[1] == '/' ? 2 : 1;
  if (!isAlnum(t[i])) return {};
  while (i < t.size() && (isAlnum(t[i]) || t[i] == '.' || t[i] == '+' || t[i] == '-'))
    ++i;
  if (i > 1 && i < t.size() && t[i] == '@') {
    if (std::size_t j = isMailtoAutoLink(t.substr(i)); j > 0) return {LinkKind::Email, i + j};
  }
  bool scheme = false;
  if (i > 2 && i < t.size() && t[i] == ':') {
    scheme = true;
    ++i;
  }
  if (scheme && i < t.size()) {
    const std::size_t j = i;
    i = scans.angleStop(i);
    if (i >= t.size()) return {LinkKind::Ordinary, 0};
    if (t[i] == '>' && i > j) return {LinkKind::Ordinary, i + 1};
  }
  const std::size_t gt = scans.find(i, '>');
  return gt >= t.size() ? TagLength{} : TagLength{LinkKind::None, gt + 1};
}

// The length of an HTML comment at the start of t; the "-->" search is remembered, and the
// comment rule itself is inlineHTMLComment's.
std::size_t commentLength(const Scans& scans, std::string_view t) {
  if (!scans.remembered()) return inlineHTMLComment(t);
  if (!t.starts_with("<!--")) return 0;
  const std::size_t close = scans.commentEnd(5);
  if (close >= t.size()) return 0;
  return inlineHTMLComment(t.substr(0, close + 1));
}

}  // namespace

TagLength tagLength(std::string_view data) {
  return classifyTag(Scans(data), data);
}

InlineResult leftAngle(Markdown& p, std::string_view data, std::size_t offset) {
  std::string_view t = data.substr(offset);
  Scans scans(p, t);
  TagLength tag = classifyTag(scans, t);
  if (std::size_t comment = commentLength(scans, t); comment > 0) tag.length = comment;
  if (tag.length == 0) return {};
  if (tag.kind == LinkKind::None) {
    Node* span = p.tree.NewNode(NodeType::HTMLSpan);
    span->Literal = t.substr(0, tag.length);
    return {tag.length, span};
  }
  std::string destination = tag.kind == LinkKind::Email ? "mailto:" : "";
  const std::size_t prefix = destination.size();
  unescapeText(destination, t.substr(1, tag.length - 2));
  Node* n = p.tree.NewNode(NodeType::Link);
  n->Destination = p.tree.Keep(std::move(destination));
  n->AppendChild(newText(p, stripMailto(n->Destination.substr(prefix))));
  return {tag.length, n};
}

}  // namespace tarnwick
