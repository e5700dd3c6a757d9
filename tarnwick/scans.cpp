// The inline scan memory's lookups that are too long to inline: label text, the key index,
// the emphasis closer walks and the reference lookups within the expansion budget.
#include "tarnwick/scans.h"

#include <array>

#include "tarnwick/inline.h"
#include "unitext/unitext.h"

namespace tarnwick {

using detail::LabelText;
using detail::Pos;

void InlineScanMemory::Facts::forget() {
  for (std::size_t k = 0; k < bytesKnown; ++k)
    bytes[k].second.clear();
  bytesKnown = 0;
  spaces.forget();
  spacesAndNewlines.forget();
  backticks.forget();
  destination.forget();
  title.forget();
  angle.forget();
  commentEnds.forget();
  brackets.forget();
  stars.forget();
  underscores.forget();
  labels.forget();
  spaceRunFrom = 0;
  spaceRunEnd = 0;
}

const LabelText& InlineScanMemory::labels() {
  return facts.labels.get([this](LabelText& t) { fillLabels(t); });
}

void InlineScanMemory::fillLabels(LabelText& t) const {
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
}

void InlineScanMemory::indexKeys(const Markdown& p) {
  if (keysVersion == p.refsVersion && keysCount == p.refs.size()) return;
  keys.build(p, hasher);
  keysVersion = p.refsVersion;
  keysCount = p.refs.size();
}

namespace detail {

namespace {

// Reference bytes that links and images may take from definitions: max(16 x input, 1 MiB).
std::size_t referenceBudget(const Markdown& p) {
  constexpr std::size_t kFloor = std::size_t{1} << 20;
  const std::size_t cap = std::numeric_limits<std::size_t>::max() / 16;
  return p.inputSize > cap ? std::numeric_limits<std::size_t>::max()
                           : std::max(16 * p.inputSize, kFloor);
}

// The definition, or nullptr when using it would pass the budget.
const reference* affordable(const Markdown& p, const reference* r) {
  if (r == nullptr) return nullptr;
  const std::size_t budget = referenceBudget(p);
  const std::size_t cost = referenceCost(*r);
  return cost <= budget && p.refBytesUsed <= budget - cost ? r : nullptr;
}

}  // namespace

std::size_t referenceCost(const reference& r) {
  return r.link.size() + r.title.size();
}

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
  // Only a delimiter that another one follows can close, so without such a pair after the
  // text's first byte there is nothing to search for.
  if (n < 2 || w.pairs.next(a_ + 1, m_->none()) > a_ + n - 2) return n;
  const Pos tag = static_cast<Pos>(a_ + n + 1);
  std::vector<std::size_t>& path = w.doublePath;
  path.clear();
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

namespace {

// The bytes where a handler may scan forward to the end of the text: delimiters and the openers
// of code spans, links, images and angle brackets. A space counts only after another space,
// where the line-break handler reads on through the run.
constexpr std::array<bool, 256> makeOpeners() {
  std::array<bool, 256> t{};
  for (unsigned char c : {'*', '_', '`', '[', '!', '^', '<'})
    t[c] = true;
  return t;
}

constexpr std::array<bool, 256> kOpeners = makeOpeners();

bool moreOpenersThan(std::string_view data, std::size_t most) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const bool opener = kOpeners[static_cast<unsigned char>(data[i])] ||
                        (data[i] == ' ' && i > 0 && data[i - 1] == ' ');
    if (opener && ++n > most) return true;
  }
  return false;
}

}  // namespace

RememberedParagraph::RememberedParagraph(Markdown& p, std::string_view data) {
  // Positions are 32-bit; a larger paragraph is scanned plainly, as is a short one or one with
  // few openers.
  if (p.nesting != 0 || data.size() < p.rememberScansFrom ||
      data.size() >= std::numeric_limits<Pos>::max() - 2 ||
      !moreOpenersThan(data, p.plainScanOpeners)) {
    return;
  }
  if (!p.inlineScans) p.inlineScans = std::make_shared<InlineScanMemory>();
  m_ = p.inlineScans.get();
  m_->text = data;
  m_->active = true;
}
RememberedParagraph::~RememberedParagraph() {
  if (m_ == nullptr) return;
  m_->active = false;
  m_->facts.forget();
}

}  // namespace detail
}  // namespace tarnwick
