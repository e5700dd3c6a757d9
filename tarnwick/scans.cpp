// The inline scans and the records they keep: label text, the emphasis closer walks and the
// reference lookups.
#include "tarnwick/scans.h"

#include <algorithm>
#include <functional>

#include "unitext/unitext.h"

namespace tarnwick {

void InlineScanMemory::forget() {
  withRecords([](auto& r) { r.forget(); });
  spaceRunFrom = spaceRunEnd = nullptr;
  tickRunFrom = tickRunEnd = 0;
}

void InlineScanMemory::releaseBefore(std::size_t floor) {
  release(floor, releaseMinimum);
  releaseAt = floor + releaseStep;
}

namespace detail {

template <class P>
std::size_t ScanRecords<P>::nextByte(std::string_view text, std::size_t i, std::size_t lo, char b) {
  auto& [records, known] = bytes;
  std::size_t k = 0;
  while (k < known && records[k].first != b)
    ++k;
  if (k == known) {
    if (k == records.size()) records.emplace_back();
    records[k].first = b;
    ++known;
  }
  return records[k].second.next(text, i, lo, b, [](std::size_t) { return true; });
}

template <class P>
const LabelText<P>& ScanRecords<P>::labelsUpTo(std::string_view text, std::size_t e, std::size_t lo,
                                               LabelHasher& hasher) {
  LabelText<P>& t = labels;
  if (!t.started || t.lo + t.at.size() < lo) {
    // Nothing before lo will be asked about: start again there rather than lower-case the gap.
    t.clear();
    t.started = true;
    t.lo = lo;
  }
  while (t.lo + t.at.size() <= e) {
    const std::size_t i = t.lo + t.at.size();
    t.at.push_back(static_cast<P>(t.lowBase + t.low.size()));
    if (i == text.size()) break;
    const char b = text[i];
    if (static_cast<unsigned char>(b) >= 0x80) {
      // A run of non-ASCII bytes is lower-cased as a whole; ASCII bytes always end a UTF-8
      // sequence, so the run maps exactly as it does inside any text that contains it.
      std::size_t j = i;
      while (j < text.size() && static_cast<unsigned char>(text[j]) >= 0x80)
        ++j;
      t.low += unitext::ToLower(text.substr(i, j - i));
      for (std::size_t k = i + 1; k < j; ++k)
        t.at.push_back(static_cast<P>(t.lowBase + t.low.size()));
      continue;
    }
    if (b == '\n') {
      if (!(i > 0 && text[i - 1] == ' ')) t.low += ' ';
    } else {
      t.low += bytewise::ToLower(b);
    }
  }
  for (std::size_t i = t.hash.size() - 1; i < t.low.size(); ++i)
    t.hash.push_back(hasher.step(t.hash[i], static_cast<unsigned char>(t.low[i])));
  return t;
}

template struct ScanRecords<std::uint32_t>;
template struct ScanRecords<std::uint64_t>;

void Scans::adopt() {
  own_ = new InlineScanMemory();
  m_ = own_;
  m_->text = d_;
  m_->active = true;
  if (d_.size() >= kNarrowLimit) {
    m_->wide = true;
    m_->wideRecords = std::make_unique<ScanRecords<std::uint64_t>>();
  }
  a_ = 0;
}

void Scans::dropOwn() {
  delete own_;
}

namespace {

// Runs of white space this short are walked again rather than recorded: such a walk costs less
// than a look into the memo, and walking it again costs at most that many bytes per question.
constexpr std::size_t kShortRun = 8;

// The end of the run of bytes that `in` accepts from x: a long run is walked once and its end
// kept under x. Each memo is asked at the starts of runs only, so each run is walked once.
template <class P, class In>
std::size_t runEnd(std::string_view s, std::size_t x, WalkMemo<P>& memo, In in) {
  const std::size_t near = std::min(s.size(), x + kShortRun);
  std::size_t j = x;
  while (j < near && in(s[j]))
    ++j;
  if (j < near || j == s.size()) return j;
  if (const P* known = memo.find(x)) return *known;
  while (j < s.size() && in(s[j]))
    ++j;
  memo.set(x, j);
  return j;
}

}  // namespace

std::size_t Scans::spaceEnd(std::size_t i) const {
  if (i >= d_.size() || !isSpace(d_[i])) return std::min(i, d_.size());
  // i follows a "]" or a "(", so it starts a run.
  return rel(
      m_->withRecords([&](auto& r) { return runEnd(m_->text, a_ + i, r.spaceEnds, isSpace); }));
}

std::size_t Scans::spaceStart(std::size_t e, std::size_t lo) const {
  if (e <= lo || !isSpace(d_[e - 1])) return e;
  // e holds a stop byte, so the run before it is met from its end. No scan asks about bytes
  // before this->lo(), so the walk stops there.
  const std::string_view s = m_->text;
  const std::size_t x = a_ + e;
  const std::size_t floor = this->lo();
  const std::size_t near = x - std::min(x - floor, kShortRun);
  std::size_t b = x;
  while (b > near && isSpace(s[b - 1]))
    --b;
  if (b == near && b > floor) {
    b = m_->withRecords([&](auto& r) -> std::size_t {
      if (const auto* known = r.spaceStarts.find(x)) return *known;
      std::size_t c = b;
      while (c > floor && isSpace(s[c - 1]))
        --c;
      r.spaceStarts.set(x, c);
      return c;
    });
  }
  return b <= a_ + lo ? lo : b - a_;
}

std::size_t Scans::spaceRunEndRecorded(std::size_t i) const {
  InlineScanMemory& r = *m_;
  const std::size_t x = a_ + i;
  std::less<const char*> before;
  const char* at = m_->text.data() + x;
  if (before(at, r.spaceRunFrom) || !before(at, r.spaceRunEnd)) {
    std::size_t j = x;
    while (j < m_->text.size() && m_->text[j] == ' ')
      ++j;
    r.spaceRunFrom = at;
    r.spaceRunEnd = m_->text.data() + j;
  }
  return rel(static_cast<std::size_t>(r.spaceRunEnd - m_->text.data()));
}

std::size_t Scans::commentEnd(std::size_t i) const {
  if (i >= d_.size()) return d_.size();
  const std::string_view s = m_->text;
  auto closesComment = [s](std::size_t g) { return g >= 2 && s[g - 1] == '-' && s[g - 2] == '-'; };
  return rel(m_->withRecords(
      [&](auto& r) { return r.commentEnds.next(s, a_ + i, lo(), '>', closesComment); }));
}

std::size_t Scans::linkTextEnd() const {
  // Most link texts hold no bracket: when the first bracket byte after the opener is a "]" that
  // no backslash precedes, or there is none in the text, that is the answer, and the record,
  // which starts again for nearly every link of a paragraph, is not asked. The look stops at the
  // first bracket byte, escaped or not: every opener is one, so no byte is looked at by the looks
  // of two openers.
  std::size_t i = 1;
  while (i < d_.size() && d_[i] != '[' && d_[i] != ']')
    ++i;
  if (i == d_.size() || (d_[i] == ']' && d_[i - 1] != '\\')) return i;
  return rel(m_->withRecords([&](auto& r) { return r.brackets.from(m_->text, a_, lo()); }));
}

std::size_t Scans::backtickRun() const {
  InlineScanMemory& r = *m_;
  if (!(r.tickRunFrom <= a_ && a_ < r.tickRunEnd)) {
    std::size_t j = a_;
    while (j < m_->text.size() && m_->text[j] == '`')
      ++j;
    r.tickRunFrom = a_;
    r.tickRunEnd = j;
  }
  return rel(r.tickRunEnd);
}

std::size_t Scans::backtickCloser(std::size_t nb) const {
  if (nb >= d_.size()) return 0;
  // Most code spans close at the next run. From an opener that starts its run, the next run
  // is looked for in the text itself, and one of at least nb backticks, or none, answers
  // without the record. Such looks go from the end of one run to the start of the next, so no
  // two of them cross; an opener inside a run asks the record, which keeps such texts linear.
  if (a_ == 0 || m_->text[a_ - 1] != '`') {
    const std::size_t b = d_.find('`', nb);
    if (b == std::string_view::npos) return 0;
    std::size_t e = b;
    while (e < d_.size() && e - b < nb && d_[e] == '`')
      ++e;
    if (e - b == nb) return e;
    if (e == d_.size()) return 0;
  }
  const std::size_t r =
      m_->withRecords([&](auto& t) { return t.backticks.firstAtLeast(m_->text, a_ + nb, nb); });
  return r + nb <= a_ + d_.size() ? r + nb - a_ : 0;
}

// The closer search in paragraph positions, from the search state at j (about to look for the
// next candidate): the position it returns, or none. Where the search goes from a candidate
// depends only on that candidate and on the end of the text, so each candidate it passes keeps
// the outcome with the text end it holds for; texts are nested or disjoint and end at different
// positions, so the end names the text. See helperFindEmphChar for the rules.
template <class P>
std::size_t Scans::walk(ScanRecords<P>& records, EmphasisRecords<P>& w, std::size_t j,
                        char c) const {
  const std::size_t none = m_->none();
  const std::size_t end = a_ + d_.size();
  const std::string_view s = m_->text;
  const char candidateBytes[3] = {c, '`', '['};
  const std::string_view delimiter(&c, 1), candidate(candidateBytes, 3);
  auto firstC = [&](std::size_t from, std::size_t bound) {
    const std::size_t k =
        w.delimiters.next(s, from, lo(), delimiter, [](std::size_t) { return true; });
    const std::size_t x = k < w.delimiters.size() ? w.delimiters[k] : none;
    return x < bound ? x : none;
  };
  auto unescaped = [s](std::size_t x) { return !escapedAt(s, x); };
  auto spaceNewlineEnd = [&](std::size_t from) {
    return runEnd(s, from, records.spaceNewlineEnds, isSpaceOrNewline);
  };
  w.path.clear();
  std::size_t result = none;
  for (;;) {
    const std::size_t k = w.candidates.next(s, j, lo(), candidate, unescaped);
    if (k == w.candidates.size() || w.candidates[k] >= end) break;
    const std::size_t x = w.candidates[k];
    if (const EmphasisOutcome<P>& known = w.candidates.value(k); known.textEnd == end) {
      result = known.result;
      break;
    }
    w.path.push_back(static_cast<P>(k));
    if (s[x] == c) {
      result = x;
      break;
    }
    if (s[x] == '`') {
      const std::size_t q = std::min(records.nextByte(s, x + 1, lo(), '`'), end);
      const std::size_t fallback = firstC(x + 1, q);
      if (q == end) {
        result = fallback;
        break;
      }
      j = q + 1;
      continue;
    }
    // "[": its stretch, then possibly a "[...]" or "(...)" right after.
    const std::size_t q = std::min(records.nextByte(s, x + 1, lo(), ']'), end);
    const std::size_t fallback = firstC(x + 1, q);
    if (q == end) {
      result = fallback;
      break;
    }
    const std::size_t i = std::min(spaceNewlineEnd(q + 1), end);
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
    const std::size_t r = std::min(records.nextByte(s, i + 1, lo(), s[i] == '[' ? ']' : ')'), end);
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
  for (const P k : w.path)
    w.candidates.value(k) = {static_cast<P>(end), static_cast<P>(result)};
  return result;
}

namespace {

template <class P>
EmphasisRecords<P>& emphasisRecords(ScanRecords<P>& r, char c) {
  return r.emphasis.of(c);
}

}  // namespace

std::size_t Scans::emphasisCloser(std::size_t i, char c) const {
  if (i >= d_.size()) return 0;
  // The walk goes from candidate to candidate, and a delimiter ends it there. Most
  // emphasis texts hold no backtick or bracket before their closer: when the first candidate
  // byte from i is a delimiter that no backslash precedes, or there is none in the text, that
  // is the answer, and the records, which start again for nearly every emphasis of a paragraph,
  // are not asked. The look stops at the first candidate byte, escaped or not, and the
  // delimiters before each emphasis text are candidate bytes, so the looks of two texts do not
  // cross.
  std::size_t look = i;
  while (look < d_.size() && d_[look] != c && d_[look] != '`' && d_[look] != '[')
    ++look;
  if (look == d_.size()) return 0;
  if (d_[look] == c && !escapedAt(m_->text, a_ + look)) return look - i;
  const std::size_t x =
      m_->withRecords([&](auto& r) { return walk(r, emphasisRecords(r, c), a_ + i, c); });
  return x == m_->none() || x == a_ + i ? 0 : x - (a_ + i);
}

std::size_t Scans::doubleCloser(char c) const {
  return m_->withRecords([&](auto& r) { return doubleCloserIn(r, c); });
}

template <class P>
std::size_t Scans::doubleCloserIn(ScanRecords<P>& r, char c) const {
  const std::size_t n = d_.size();
  auto closes = [&](std::size_t q) { return q + 1 < n && d_[q + 1] == c && !isSpace(d_[q - 1]); };
  EmphasisRecords<P>& w = emphasisRecords(r, c);
  const std::string_view s = m_->text;
  const std::string_view delimiter(&c, 1);
  // Each candidate passed over leads to the same next search whoever reached it, so the
  // outcome is kept per delimiter.
  const std::size_t end = a_ + n;
  std::vector<P>& path = w.doublePath;
  path.clear();
  std::size_t result = n;
  bool pairLeft = false;
  for (std::size_t i = 0; i < n;) {
    const std::size_t found = emphasisCloser(i, c);
    if (found == 0) break;
    const std::size_t q = i + found;
    // A search that reaches a closing delimiter ends there, so its outcome needs no record.
    if (closes(q)) {
      result = q;
      break;
    }
    const std::size_t k =
        w.delimiters.next(s, a_ + q, lo(), delimiter, [](std::size_t) { return true; });
    if (const EmphasisOutcome<P>& known = w.delimiters.value(k); known.textEnd == end) {
      result = known.result == end ? n : known.result - a_;
      break;
    }
    path.push_back(static_cast<P>(k));
    i = q + 1;
    // Only a delimiter that another one follows can close, so the search ends if no such pair is
    // left in the text. Asked once, past the first delimiter that does not close, which real
    // documents rarely reach: on 250 KB of "[*" after "**" it takes 210 instead of 257 million
    // instructions, and 10 MB of documents the same.
    if (!pairLeft) {
      if (w.firstPair(s, a_ + i, c) + 1 >= end) break;
      pairLeft = true;
    }
  }
  for (const P k : path)
    w.delimiters.value(k) = {static_cast<P>(end), static_cast<P>(a_ + result)};
  return result;
}

const reference* Scans::lookupLow(std::size_t b, std::size_t e) const {
  if (p_ == nullptr || p_->refs.empty()) return nullptr;
  // Lower-casing maps a character of at most four bytes to one of at least one byte, and a line
  // feed to a space or nothing, so text more than four times the longest key, and a few bytes
  // for a split character, can have no key: it is neither lower-cased nor hashed, which keeps
  // a long link text from costing the label records and the hash powers a dozen bytes per byte.
  if (e - b > 4 * p_->refs.longestKey() + 4) return nullptr;
  LabelHasher& hasher = p_->refs.hasher();
  return m_->withRecords([&](auto& records) {
    const auto& t = records.labelsUpTo(m_->text, a_ + e, lo(), hasher);
    const std::size_t lb = t.lowAt(a_ + b), le = t.lowAt(a_ + e);
    const std::string_view key = std::string_view(t.low).substr(lb, le - lb);
    const std::uint64_t r =
        t.hash[le] + LabelHasher::kMod - LabelHasher::mulMod(t.hash[lb], hasher.power(le - lb));
    const std::uint64_t h = r >= LabelHasher::kMod ? r - LabelHasher::kMod : r;
    return p_->refs.affordable(p_->refs.findHashed(h, key));
  });
}

const reference* Scans::lookupText(std::size_t b, std::size_t e) const {
  return lookupLow(b, e);
}

const reference* Scans::lookupLabel(std::size_t b, std::size_t e) const {
  // No key holds a line feed, and without one the lower-cased text is the label's key.
  if (find(b, '\n') < e) return nullptr;
  return lookupLow(b, e);
}

RememberedParagraph::RememberedParagraph(Markdown& p, std::string_view data, bool wide) {
  if (p.nesting != 0) return;
  if (!p.inlineScans) p.inlineScans = std::make_shared<InlineScanMemory>();
  m_ = p.inlineScans.get();
  m_->text = data;
  m_->active = true;
  m_->wide = wide;
  m_->releaseAt = m_->releaseStep;
  if (wide && !m_->wideRecords) m_->wideRecords = std::make_unique<ScanRecords<std::uint64_t>>();
}

RememberedParagraph::~RememberedParagraph() {
  if (m_ == nullptr) return;
  m_->active = false;
  if (m_->used) m_->forget();
  m_->used = false;
}

}  // namespace detail
}  // namespace tarnwick
