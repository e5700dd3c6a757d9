// Link reference definitions: reading a definition line, the table of definitions with its
// index and budget, and lookups.
#include "tarnwick/references.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <limits>

#include "bytewise/ascii.h"
#include "bytewise/quote.h"
#include "tarnwick/footnotes.h"
#include "tarnwick/parser.h"
#include "unitext/unitext.h"

namespace tarnwick {

namespace detail {

LabelHasher::LabelHasher() {
  std::uint64_t z =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  z ^= reinterpret_cast<std::uintptr_t>(this);
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  base_ = 256 + z % (kMod - 512);
}

std::uint64_t LabelHasher::of(std::string_view s) const {
  std::uint64_t h = 0;
  for (char c : s)
    h = step(h, static_cast<unsigned char>(c));
  return h;
}

std::uint64_t LabelHasher::power(std::size_t n) {
  while (pow_.size() <= n)
    pow_.push_back(mulMod(pow_.back(), base_));
  return pow_[n];
}

void KeyIndex::build(const std::vector<const ReferenceEntry*>& entries, const LabelHasher& hasher) {
  std::size_t size = 16;
  while (size < 2 * entries.size())
    size *= 2;
  slots_.assign(size, Slot{});
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
  for (const ReferenceEntry* entry : entries) {
    const std::uint64_t h = hasher.of(entry->first);
    std::size_t i = home(h);
    while (slots_[i].entry != nullptr)
      i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {h, entry};
  }
}

}  // namespace detail

namespace {

// At most how many definitions `input` can hold: each starts a line with "[", and the shortest,
// "[a]:b" and its line feed, takes six bytes. Sizing the table once for them spares a document
// of many definitions the rehashes, each a walk over every entry in no order of memory.
std::size_t mostDefinitions(std::string_view input) {
  std::size_t n = !input.empty() && input[0] == '[' ? 1 : 0;
  for (std::size_t i = input.find('\n'); i != std::string_view::npos; i = input.find('\n', i + 1))
    if (i + 1 < input.size() && input[i + 1] == '[') ++n;
  return std::min(n, input.size() / 6);
}

// The bytes a use of the definition takes from the budget.
std::size_t referenceCost(const reference& r) {
  return r.link.size() + r.title.size();
}

}  // namespace

void References::prepare(std::string_view input) {
  // The writing pass after the collecting one reads the same input: the table is sized.
  if (input.data() == input_.data() && input.size() == input_.size()) return;
  input_ = input;
  map_.reserve(mostDefinitions(input));
}

bool References::inInput(std::string_view bytes) const {
  const auto b = reinterpret_cast<std::uintptr_t>(bytes.data());
  const auto inB = reinterpret_cast<std::uintptr_t>(input_.data());
  return b >= inB && b - inB <= input_.size() && bytes.size() <= input_.size() - (b - inB);
}

void References::define(std::string key, const reference& r) {
  longestKey_ = std::max(longestKey_, key.size());
  reference stored = r;
  if (!inInput(r.link) || !inInput(r.title)) {
    std::string& bytes = kept_.emplace_back(r.link);
    bytes.append(r.title);
    stored.link = std::string_view(bytes).substr(0, r.link.size());
    stored.title = std::string_view(bytes).substr(r.link.size());
  }
  auto [entry, made] = map_.insert_or_assign(std::move(key), stored);  // the last wins
  if (made) inOrder_.push_back(&*entry);
  indexed_ = false;
}

const reference* References::find(std::string_view key) const {
  auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

const reference* References::findHashed(std::uint64_t hash, std::string_view key) {
  if (!indexed_) {
    index_.build(inOrder_, hasher_);
    indexed_ = true;
  }
  return index_.find(hash, key);
}

const reference* References::affordable(const reference* r) const {
  if (r == nullptr) return nullptr;
  constexpr std::size_t kFloor = std::size_t{1} << 20;
  const std::size_t cap = std::numeric_limits<std::size_t>::max() / 16;
  const std::size_t budget = input_.size() > cap ? std::numeric_limits<std::size_t>::max()
                                                 : std::max(16 * input_.size(), kFloor);
  const std::size_t cost = referenceCost(*r);
  return cost <= budget && used_ <= budget - cost ? r : nullptr;
}

void References::charge(const reference& r) {
  used_ += referenceCost(r);
}

namespace {

bool isLineEnd(char c) {
  return c == '\n' || c == '\r';
}
bool isTitleOpener(char c) {
  return c == '\'' || c == '"' || c == '(';
}
bool isTitleCloser(char c) {
  return c == '\'' || c == '"' || c == ')';
}

std::size_t skipSpacesAndTabs(std::string_view data, std::size_t i) {
  while (i < data.size() && bytewise::IsSpaceOrTab(data[i]))
    ++i;
  return i;
}

// The position of the line feed when a carriage return at i is followed by one, else i.
std::size_t crlfEnd(std::string_view data, std::size_t i) {
  return i + 1 < data.size() && data[i] == '\r' && data[i + 1] == '\n' ? i + 1 : i;
}

}  // namespace

std::string reference::String() const {
  std::string out = "{link: ";
  bytewise::AppendQuoted(out, link, bytewise::kDebugString);
  out += ", title: ";
  bytewise::AppendQuoted(out, title, bytewise::kDebugString);
  out += ", text: ";
  bytewise::AppendQuoted(out, text, bytewise::kDebugString);
  out += ", noteID: " + std::to_string(noteID);
  out += hasBlock ? ", hasBlock: true}" : ", hasBlock: false}";
  return out;
}

std::size_t isReference(Markdown& p, std::string_view data, int tabSize) {
  if (data.size() < 4) return 0;
  std::size_t i = 0;
  while (i < 3 && data[i] == ' ')
    ++i;
  if (data[i] != '[') return 0;
  if ((p.extensions & ExtFootnotes) != 0 && i + 1 < data.size() && data[i + 1] == '^') {
    if (std::size_t n = footnoteDefinition(p, data, i, tabSize); n > 0) return n;
  }
  const std::size_t labelB = ++i;
  while (i < data.size() && data[i] != ']' && !isLineEnd(data[i]))
    ++i;
  if (i >= data.size() || data[i] != ']' || i == labelB) return 0;
  const std::string_view label = data.substr(labelB, i - labelB);
  if (++i >= data.size() || data[i] != ':') return 0;
  // The destination may stand on this line or the next.
  i = skipSpacesAndTabs(data, i + 1);
  if (i < data.size() && isLineEnd(data[i])) i = crlfEnd(data, i) + 1;
  i = skipSpacesAndTabs(data, i);
  if (i >= data.size()) return 0;

  const linkRefPositions r = scanLinkRef(p, data, i);
  if (r.lineEnd == 0) return 0;
  reference ref;
  ref.link = data.substr(r.linkOffset, r.linkEnd - r.linkOffset);
  ref.title = data.substr(r.titleOffset, r.titleEnd - r.titleOffset);
  // The writing pass reads the definitions the collecting pass has recorded.
  if (!p.definitionsKnown) p.refs.define(unitext::ToLower(label), ref);
  return r.lineEnd;
}

linkRefPositions scanLinkRef(Markdown&, std::string_view data, std::size_t i) {
  linkRefPositions r;
  const bool angled = data[i] == '<';
  if (angled) ++i;
  r.linkOffset = i;
  while (i < data.size() && !bytewise::IsSpaceOrTab(data[i]) && !isLineEnd(data[i]))
    ++i;
  r.linkEnd = i;
  if (angled && r.linkEnd > r.linkOffset && data[r.linkEnd - 1] == '>') --r.linkEnd;

  i = skipSpacesAndTabs(data, i);
  if (i < data.size() && !isLineEnd(data[i]) && !isTitleOpener(data[i])) return {};
  if (i >= data.size() || isLineEnd(data[i])) {
    r.lineEnd = i >= data.size() ? data.size() : crlfEnd(data, i);
    if (r.lineEnd >= data.size()) return r;  // nothing follows for a title
    i = skipSpacesAndTabs(data, r.lineEnd + 1);
  }

  if (i + 1 < data.size() && isTitleOpener(data[i])) {
    const std::size_t titleB = i + 1;
    std::size_t e = titleB;
    while (e < data.size() && !isLineEnd(data[e]))
      ++e;
    const std::size_t titleLineEnd = e < data.size() ? crlfEnd(data, e) : e;
    std::size_t q = e - 1;
    while (q > titleB && bytewise::IsSpaceOrTab(data[q]))
      --q;
    if (q > titleB && isTitleCloser(data[q])) {
      r.titleOffset = titleB;
      r.titleEnd = q;
      r.lineEnd = titleLineEnd;
    }
    // A title that does not close on its line: on the destination's line it spoils the
    // definition (lineEnd stays 0); on a line of its own it is no title, and that line stays
    // in the document as text.
  }
  return r;
}

const reference* getRef(Markdown& p, std::string_view refid) {
  return p.refs.find(unitext::ToLower(refid));
}

}  // namespace tarnwick
