// Link reference definitions: the table of definitions with its index and budget, and lookups.
// Reading a definition line is the parser's work (definition_reader.cpp).
#include "tarnwick/references.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <limits>

#include "bytewise/quote.h"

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

// The lines that start with "[" after the line feeds among the `kLineStartChunk` bytes from
// `s` (which reads one byte more). A fixed count of bytes is counted many at a time; a search
// for each line feed cost more than the count on documents of short lines.
constexpr std::size_t kLineStartChunk = 64;
unsigned bracketLinesIn(const char* s) {
  unsigned char n = 0;  // at most half the chunk's bytes
  for (std::size_t i = 0; i < kLineStartChunk; ++i)
    n += static_cast<unsigned char>((s[i] == '\n') & (s[i + 1] == '['));
  return n;
}

// At most how many definitions `input` can hold: each starts a line with "[", and the shortest,
// "[a]:b" and its line feed, takes six bytes. Sizing the table once for them spares a document
// of many definitions the rehashes, each a walk over every entry in no order of memory.
std::size_t mostDefinitions(std::string_view input) {
  std::size_t n = !input.empty() && input[0] == '[' ? 1 : 0;
  std::size_t i = 0;
  for (; i + kLineStartChunk < input.size(); i += kLineStartChunk)
    n += bracketLinesIn(input.data() + i);
  for (; i + 1 < input.size(); ++i)
    n += input[i] == '\n' && input[i + 1] == '[' ? 1 : 0;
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

}  // namespace tarnwick
