// The inline scan memory: what the inline handlers' forward scans have seen of the paragraph
// being parsed, and the `Scans` interface through which handlers ask their questions.
//
// Why a scan memory: the scanner tries a handler at every trigger byte, and a handler that finds
// no construct leaves the byte as text, so the scanner tries the next byte. Many handlers scan
// forward for a closer ("]", ")", ">", "-->", a backtick run), and on text full of openers
// without closers each opener would rescan the rest of the paragraph. Every such scan is a
// function of the paragraph's bytes and of the position it starts from, so each scan writes down
// what it walks over (positions.h), and a later scan reads that record instead of the bytes.
// A paragraph that never repeats a scan pays only for the walks it makes.
//
// Nested calls (emphasis and link text) parse sub-ranges of the same paragraph, so the records
// are kept in paragraph positions and the answers clipped to the end of the text each handler
// sees.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "bytewise/ascii.h"
#include "tarnwick/parser.h"
#include "tarnwick/positions.h"

namespace tarnwick {
namespace detail {

// The six white-space bytes the inline rules test for are C's.
constexpr bool isSpace(char c) {
  return bytewise::IsCSpace(c);
}
using bytewise::IsAlnum;
inline bool isSpaceOrNewline(char c) {
  return c == ' ' || c == '\n';
}
constexpr bool isDestinationStop(char c) {
  return c == ')' || c == '\'' || c == '"';
}
constexpr bool isTitleStop(char c) {
  return c == ')';
}
constexpr bool isAngleStop(char c) {
  return c == '>' || c == '\'' || c == '"' || isSpace(c);
}
inline bool isQuote(char c) {
  return c == '\'' || c == '"';
}

// Records drop what they hold about the bytes behind the top-level scanner once it has moved
// this far since they last did, and only where this many of their entries lie behind it, and as
// many as remain: below that, dropping them saves too little to be worth the look.
constexpr std::size_t kReleaseStep = 16384;
constexpr std::size_t kReleaseMinimum = 4096;

// Lower-cased paragraph text for label lookups, from the record's start on, with the link-text
// rule for line feeds already applied (a line feed becomes a space, or goes when a space
// precedes it), and prefix hashes, so that the key of any link text or label is found without
// copying it.
template <class P>
struct LabelText {
  std::size_t lo = 0;  // the first paragraph position kept
  bool started = false;
  std::string low;          // the lower-cased text from lowBase on
  std::size_t lowBase = 0;  // the lower-cased bytes dropped from the front of low
  std::vector<P> at;        // per paragraph position from lo on: its place in the lower-cased text
  std::vector<std::uint64_t> hash{0};  // hash[k]: of the lower-cased text up to lowBase + k

  void clear() {
    if (!started) return;
    started = false;
    low.clear();
    lowBase = 0;
    at.clear();
    hash.assign(1, 0);
  }
  // The place in `low` and `hash` of paragraph position i.
  std::size_t lowAt(std::size_t i) const { return at[i - lo] - lowBase; }

  // Drops what lies before paragraph position floor. The prefix hashes kept still give the hash
  // of any stretch after it, as a difference of two of them.
  void release(std::size_t floor, std::size_t minimum) {
    if (!started || floor <= lo || floor - lo < minimum || 2 * (floor - lo) < at.size()) return;
    const std::size_t k = std::min(floor - lo, at.size());
    const std::size_t m = (k < at.size() ? at[k] : lowBase + low.size()) - lowBase;
    dropFirst(at, k);
    lo += k;
    low.erase(0, m);
    dropFirst(hash, m);
    lowBase += m;
  }
};

// What an emphasis closer walk from a candidate found, and for the text ending where.
template <class P>
struct EmphasisOutcome {
  P textEnd = 0;
  P result = 0;
};

// The emphasis records of one delimiter byte: the candidates of the closer search (unescaped
// delimiters, backticks and "[") with the outcome of the walk from each, and the delimiters
// with the outcome of the double rule's search from each.
template <class P>
struct EmphasisRecords {
  Candidates<P, EmphasisOutcome<P>> candidates, delimiters;
  std::vector<P> path, doublePath;  // scratch
  // The last search for two delimiters side by side: from pairFrom on, the first pair starts at
  // pairAt (or the paragraph's end), so every search from between the two finds it too.
  std::size_t pairFrom = 0, pairAt = 0;
  bool pairKnown = false;

  void clear() {
    candidates.clear();
    delimiters.clear();
    pairKnown = false;
  }
  void release(std::size_t floor, std::size_t minimum) {
    candidates.release(floor, minimum);
    delimiters.release(floor, minimum);
  }

  // The first position at or after i in s where two c stand together, or s.size().
  std::size_t firstPair(std::string_view s, std::size_t i, char c) {
    if (!pairKnown || i < pairFrom || i > pairAt) {
      std::size_t x = findFrom(s, i, c);
      while (x + 1 < s.size() && s[x + 1] != c)
        x = findFrom(s, x + 2, c);
      pairAt = std::min(x, s.size());
      pairFrom = i;
      pairKnown = true;
    }
    return pairAt;
  }
};

// A record made when it is first asked for; until then there is nothing to clear or release.
template <class Record>
struct MadeOnAsking {
  std::unique_ptr<Record> made;

  Record& get() {
    if (!made) made = std::make_unique<Record>();
    return *made;
  }
  void clear() {
    if (made) made->clear();
  }
  void release(std::size_t floor, std::size_t minimum) {
    if (made) made->release(floor, minimum);
  }
};

// The emphasis delimiters. Each has records of its own, found through its place here: those of
// the core syntax come first and are kept with the paragraph's other records, the others' are
// made when first asked for, so that the core syntax's paragraphs do not clear them.
inline constexpr std::array<char, 3> kEmphasisDelimiters = {'*', '_', '~'};
inline constexpr std::size_t kCoreEmphasisDelimiters = 2;

// The place of c in kEmphasisDelimiters, or the table's size when it is not there.
constexpr std::size_t emphasisDelimiterIndex(char c) {
  std::size_t k = 0;
  while (k < kEmphasisDelimiters.size() && kEmphasisDelimiters[k] != c)
    ++k;
  return k;
}

// The emphasis records of every delimiter. A byte the table leaves out gets the records of the
// last place, made on asking: no handler of a paragraph asks with one (the emphasis handlers'
// delimiters are checked against the table where they are defined), and a search on a text of
// its own asks with one byte only.
template <class P>
class EmphasisByDelimiter {
 public:
  EmphasisRecords<P>& of(char c) {
    const std::size_t k = emphasisDelimiterIndex(c);
    return k < kCoreEmphasisDelimiters ? core_[k] : more_[k - kCoreEmphasisDelimiters].get();
  }
  void clear() {
    for (EmphasisRecords<P>& r : core_)
      r.clear();
    for (MadeOnAsking<EmphasisRecords<P>>& r : more_)
      r.clear();
  }
  void release(std::size_t floor, std::size_t minimum) {
    for (EmphasisRecords<P>& r : core_)
      r.release(floor, minimum);
    for (MadeOnAsking<EmphasisRecords<P>>& r : more_)
      r.release(floor, minimum);
  }

 private:
  std::array<EmphasisRecords<P>, kCoreEmphasisDelimiters> core_;
  // The delimiters after the core ones, and last any byte the table leaves out.
  std::array<MadeOnAsking<EmphasisRecords<P>>,
             kEmphasisDelimiters.size() - kCoreEmphasisDelimiters + 1>
      more_;
};

// Positions of single bytes, one record per byte asked about; the first `known` hold for this
// paragraph.
template <class P>
struct ByteRecords {
  std::vector<std::pair<char, Occurrences<P>>> bytes;
  std::size_t known = 0;

  void clear() {
    for (std::size_t k = 0; k < known; ++k)
      bytes[k].second.clear();
    known = 0;
  }
  void release(std::size_t floor, std::size_t minimum) {
    for (std::size_t k = 0; k < known; ++k)
      bytes[k].second.release(floor, minimum);
  }
};

// Drops what a record holds about positions before floor, if it is a record that can.
template <class Record>
void releaseOne(Record& r, std::size_t floor, std::size_t minimum) {
  if constexpr (requires { r.release(floor, minimum); }) r.release(floor, minimum);
}

// The records about one paragraph, with positions of type P (positions.h).
template <class P>
struct ScanRecords {
  ByteRecords<P> bytes;
  Occurrences<P> commentEnds;
  WalkMemo<P> spaceEnds, spaceStarts, spaceNewlineEnds;
  SkipRecord<P> destination, title, angle;
  BracketRecord<P> brackets;
  BacktickRecord<P> backticks;
  EmphasisByDelimiter<P> emphasis;
  LabelText<P> labels;

  // Every record above, for the folds that forget and release them all: each clears, and those
  // that can drop what lies behind the scanner release.
  auto all() {
    return std::tie(bytes, commentEnds, spaceEnds, spaceStarts, spaceNewlineEnds, destination,
                    title, angle, brackets, backticks, emphasis, labels);
  }

  // Forgets this paragraph's records, keeping their storage.
  void forget();
  // Drops what the records hold about positions before floor, where they hold at least
  // `minimum` entries about them.
  void release(std::size_t floor, std::size_t minimum);
  // The first position at or after i in text holding b.
  std::size_t nextByte(std::string_view text, std::size_t i, std::size_t lo, char b);
  // The label text of text up to e at least, hashed with `hasher`.
  const LabelText<P>& labelsUpTo(std::string_view text, std::size_t e, std::size_t lo,
                                 LabelHasher& hasher);
};

}  // namespace detail

// The scan memory of one parser: records about the paragraph being parsed.
struct InlineScanMemory {
  bool active = false;
  bool used = false;  // a scan has been asked since the paragraph began
  bool wide = false;  // the paragraph is recorded in `wideRecords`
  std::string_view text;

  detail::ScanRecords<std::uint32_t> narrow;
  std::unique_ptr<detail::ScanRecords<std::uint64_t>> wideRecords;  // made when first needed
  // The last run of spaces, and of backticks, looked at: the scanner asks at every byte of a
  // run in turn.
  const char* spaceRunFrom = nullptr;
  const char* spaceRunEnd = nullptr;
  std::size_t tickRunFrom = 0, tickRunEnd = 0;
  // The next release, from the first handler text at or after releaseAt on; the tests make
  // releases more frequent.
  std::size_t releaseAt = 0;
  std::size_t releaseStep = detail::kReleaseStep;
  std::size_t releaseMinimum = detail::kReleaseMinimum;

  std::size_t none() const { return text.size(); }

  // Calls f with the records of this paragraph.
  template <class F>
  decltype(auto) withRecords(F f) {
    if (wide) return f(*wideRecords);
    return f(narrow);
  }
  // Forgets this paragraph's records, keeping their storage.
  void forget();
  // Drops what the records hold about positions before floor, which no scan asks about again
  // once the top-level scanner has passed them.
  void release(std::size_t floor, std::size_t minimum) {
    if (used) withRecords([&](auto& r) { r.release(floor, minimum); });
  }
  // The same, at the next release, which comes releaseStep bytes after this one.
  void releaseBefore(std::size_t floor);
};

namespace detail {

// The questions Scans answers, one for each kind of recorded scan. The tests' probe asks each
// against a plain scan that keeps no records (tests/tarnwick/scan_probe.h), by a switch over
// these with no default: a kind added here does not compile there until it has its plain scan.
enum class ScanQuestion : unsigned char {
  find,
  spaceEnd,
  spaceStart,
  spaceRunEnd,
  destinationStop,
  titleStop,
  angleStop,
  commentEnd,
  linkTextEnd,
  backtickCloser,  // with backtickRun, which it follows
  emphasisCloser,
  doubleCloser,
  lookup,  // lookupText and lookupLabel; stays last, as kScanQuestions counts up to it
};
inline constexpr std::size_t kScanQuestions = static_cast<std::size_t>(ScanQuestion::lookup) + 1;

// The scans a handler makes over the text it sees (`d_`), answered from the records of the
// paragraph being parsed; a text outside it (a handler called on its own) gets records of its
// own. Positions are relative to the text; "none" is the text's length.
class Scans {
 public:
  // Scans over `d` alone, for callers outside a parse.
  explicit Scans(std::string_view d) : d_(d) { adopt(); }
  ~Scans() {
    if (own_ != nullptr) dropOwn();
  }
  Scans(Markdown& p, std::string_view d) : d_(d), p_(&p) {
    InlineScanMemory* m = p.inlineScans.get();
    std::less<const char*> before;
    if (m == nullptr || !m->active || d.empty() || before(d.data(), m->text.data()) ||
        before(m->text.data() + m->text.size(), d.data() + d.size())) {
      adopt();
      return;
    }
    m_ = m;
    m->used = true;
    a_ = static_cast<std::size_t>(d.data() - m->text.data());
    // A handler the top-level scanner calls starts no scan before lo(), and none is under way
    // when it makes its scans: the moment to let the records drop what lies behind. Asked here,
    // the check costs nothing in the scanner's loop, which runs at every trigger byte.
    if (a_ >= m->releaseAt && p.nesting == 1) m->releaseBefore(lo());
  }
  Scans(const Scans&) = delete;
  Scans& operator=(const Scans&) = delete;

  std::size_t size() const { return d_.size(); }

  // First position at or after i holding b.
  std::size_t find(std::size_t i, char b) const {
    if (i >= d_.size()) return d_.size();
    return rel(m_->withRecords([&](auto& r) { return r.nextByte(m_->text, a_ + i, lo(), b); }));
  }

  // End of the white space starting at i.
  std::size_t spaceEnd(std::size_t i) const;
  // The smallest s >= lo such that the bytes from s up to e are all white space.
  std::size_t spaceStart(std::size_t e, std::size_t lo) const;
  // End of the run of spaces starting at i (spaces only). A lone space needs no record.
  std::size_t spaceRunEnd(std::size_t i) const {
    if (i + 1 >= d_.size() || d_[i + 1] != ' ') return std::min(i + 1, d_.size());
    return spaceRunEndRecorded(i);
  }

  // A backslash-stepping scan from i to the first stop byte of its kind.
  std::size_t destinationStop(std::size_t i) const {
    return lookThenSkipScan(
        i, [](auto& r) -> auto& { return r.destination; }, kDestinationKeys, kDestinationLook);
  }
  std::size_t titleStop(std::size_t i) const {
    return lookThenSkipScan(
        i, [](auto& r) -> auto& { return r.title; }, kTitleKeys, kTitleLook);
  }
  std::size_t angleStop(std::size_t i) const {
    return skipScan(
        i, [](auto& r) -> auto& { return r.angle; }, kAngleKeys);
  }

  // First ">" at or after i that ends a "-->".
  std::size_t commentEnd(std::size_t i) const;

  // For text starting at a link opener: the "]" that closes it, or size() when the brackets
  // never close.
  std::size_t linkTextEnd() const;

  // For text starting at a backtick run: its length (within the text).
  std::size_t backtickRun() const;
  // For text starting at a run of nb backticks: the end of the closing run (the first run of
  // at least nb backticks after the opening one, of which nb close), or 0 for none.
  std::size_t backtickCloser(std::size_t nb) const;

  // The emphasis closer search on the text from i, as helperFindEmphChar(text from i, c).
  std::size_t emphasisCloser(std::size_t i, char c) const;
  // The double rule from i: the position of the closing pair, or size() for none.
  std::size_t doubleCloser(char c) const;

  // The definition whose key the link text from b to e gives (line feeds turned into spaces,
  // or dropped after a space), or nullptr; within the budget.
  const reference* lookupText(std::size_t b, std::size_t e) const;
  // The definition for the label from b to e as written, or nullptr; within the budget.
  const reference* lookupLabel(std::size_t b, std::size_t e) const;

 private:
  std::size_t rel(std::size_t x) const { return x >= a_ + d_.size() ? d_.size() : x - a_; }
  // Where a record that this scan starts begins. A handler's text starts at most kAhead bytes
  // after the byte the scanner is at (emphasis texts start after up to three delimiters), and
  // the scanner only moves forward, so no scan after this one asks about bytes before there.
  static constexpr std::size_t kAhead = 3;
  std::size_t lo() const { return a_ >= kAhead ? a_ - kAhead : 0; }
  // Takes records of its own, for a text outside the paragraph being parsed, and lets them go.
  void adopt();
  void dropOwn();

  static constexpr KeyBytes kDestinationKeys = keyBytes(isDestinationStop);
  static constexpr KeyBytes kTitleKeys = keyBytes(isTitleStop);
  static constexpr KeyBytes kAngleKeys = keyBytes(isAngleStop);
  static constexpr KeyBytes kDestinationLook =
      keyBytes([](char c) { return isDestinationStop(c) || c == '[' || c == ']'; });
  static constexpr KeyBytes kTitleLook =
      keyBytes([](char c) { return isTitleStop(c) || c == '[' || c == ']'; });

  template <class Record>
  std::size_t skipScan(std::size_t i, Record record, const KeyBytes& keys) const {
    if (i >= d_.size()) return d_.size();
    return rel(
        m_->withRecords([&](auto& r) { return record(r).from(m_->text, a_ + i, lo(), keys); }));
  }

  // A link's destination and title scans, which ask from the "(" after a link text on. Most
  // destinations and titles are short and hold no backslash, and the records start again at
  // nearly every link, having been passed by the scanner since the last: so the scan looks
  // from i itself for the first key or bracket byte, and a stop byte found so is the answer
  // without the records. The look stops at brackets, as every link's "(" follows a "]": the
  // looks of two links never cross, and a byte is looked at by a destination's look and a
  // title's at most, once for each text that holds it.
  template <class Record>
  std::size_t lookThenSkipScan(std::size_t i, Record record, const KeyBytes& keys,
                               const KeyBytes& look) const {
    const std::size_t j = firstKeyFrom(d_, i, look);
    if (j >= d_.size()) return d_.size();
    if (d_[j] != '\\' && d_[j] != '[' && d_[j] != ']') return j;
    return skipScan(i, record, keys);
  }

  std::size_t spaceRunEndRecorded(std::size_t i) const;
  template <class P>
  std::size_t walk(ScanRecords<P>& records, EmphasisRecords<P>& w, std::size_t j, char c) const;
  template <class P>
  std::size_t doubleCloserIn(ScanRecords<P>& r, char c) const;
  const reference* lookupLow(std::size_t b, std::size_t e) const;

  std::string_view d_;
  Markdown* p_ = nullptr;
  InlineScanMemory* m_ = nullptr;
  InlineScanMemory* own_ = nullptr;  // records of a text outside the paragraph, owned
  std::size_t a_ = 0;                // paragraph position of d_[0]
};

// End of the run of spaces from i in data, as Scans::spaceRunEnd; a lone space, the common case
// between words, is answered without setting up the scans.
inline std::size_t spaceRunEnd(Markdown& p, std::string_view data, std::size_t i) {
  if (i + 1 >= data.size() || data[i + 1] != ' ') return std::min(i + 1, data.size());
  if (const InlineScanMemory* m = p.inlineScans.get(); m != nullptr && m->active) {
    std::less<const char*> before;
    const char* x = data.data() + i;
    if (!before(x, m->spaceRunFrom) && before(x, m->spaceRunEnd))
      return std::min(static_cast<std::size_t>(m->spaceRunEnd - data.data()), data.size());
  }
  return Scans(p, data).spaceRunEnd(i);
}

// Turns the scan memory on for the paragraph that a top-level call parses, and drops what it
// recorded when the call ends.
class RememberedParagraph {
 public:
  RememberedParagraph(Markdown& p, std::string_view data)
      : RememberedParagraph(p, data, data.size() >= kNarrowLimit) {}
  // With `wide`, records the paragraph with 64-bit positions whatever its length, which the
  // tests ask for to run that code on short paragraphs.
  RememberedParagraph(Markdown& p, std::string_view data, bool wide);
  ~RememberedParagraph();
  RememberedParagraph(const RememberedParagraph&) = delete;
  RememberedParagraph& operator=(const RememberedParagraph&) = delete;

 private:
  InlineScanMemory* m_ = nullptr;
};

}  // namespace detail
}  // namespace tarnwick
