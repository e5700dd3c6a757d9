// Link reference definitions: the table `refs` that the block phase fills as the paragraph rule
// reads definition lines, the lookups that reference links and images make in the inline phase,
// and the budget on the bytes those uses may take from definitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bytewise/hash.h"

namespace tarnwick {

struct Markdown;
struct Node;

// A link reference definition, stored under its lower-cased label.
struct reference {
  std::string_view link;
  std::string_view title;
  int noteID = 0;
  bool hasBlock = false;
  Node* footnote = nullptr;
  std::string_view text;

  // {link: "...", title: "...", text: "...", noteID: 0, hasBlock: false}
  std::string String() const;
};

namespace detail {

__extension__ typedef unsigned __int128 WideProduct;

// A polynomial hash of keys modulo the prime 2^61 - 1, with a base drawn per process, so that
// the key of a link text is found from prefix hashes of its paragraph without copying it. The
// table only proposes candidates, which are then compared byte by byte, so a collision costs
// time, never output.
class LabelHasher {
 public:
  static constexpr std::uint64_t kMod = (std::uint64_t{1} << 61) - 1;

  LabelHasher();
  static std::uint64_t mulMod(std::uint64_t a, std::uint64_t b) {
    const WideProduct p = static_cast<WideProduct>(a) * b;
    const std::uint64_t r =
        (static_cast<std::uint64_t>(p) & kMod) + static_cast<std::uint64_t>(p >> 61);
    return r >= kMod ? r - kMod : r;
  }
  // The hash of the bytes hashed to h followed by c.
  std::uint64_t step(std::uint64_t h, unsigned char c) const {
    const std::uint64_t r = mulMod(h, base_) + c + 1;
    return r >= kMod ? r - kMod : r;
  }
  std::uint64_t of(std::string_view s) const;
  // base^n, the weight of a prefix n bytes before the end.
  std::uint64_t power(std::size_t n);

 private:
  std::uint64_t base_;
  std::vector<std::uint64_t> pow_{1};
};

using ReferenceEntry = std::pair<const std::string, reference>;

// The definitions by the hash of their keys: an open-addressing table of (hash, definition)
// slots, so that a lookup reads one short run of slots and the one definition it proposes. A
// document may hold a hundred thousand definitions, and a node-based map would cost a cache
// miss per link for its bucket and another for its node.
class KeyIndex {
 public:
  void build(const std::vector<const ReferenceEntry*>& entries, const LabelHasher& hasher);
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
  std::size_t home(std::uint64_t h) const { return bytewise::FibonacciHash(h, shift_); }

  std::vector<Slot> slots_;
  unsigned shift_ = 64;
};

}  // namespace detail

// The definitions of one document by key, with the index that lookups from paragraph text use
// and the budget on what uses take from them.
class References {
 public:
  // Sizes the table for the definitions `input` can hold and sets the budget from its length.
  void prepare(std::string_view input);

  // Stores a definition under `key` (a lower-cased label); a later one with the same key
  // replaces it. Bytes outside the input given to `prepare` are copied: they are read from a
  // working buffer, which the definition outlives.
  void define(std::string key, const reference& r);
  // The definition stored under `key`, or nullptr.
  const reference* find(std::string_view key) const;
  std::size_t size() const { return map_.size(); }
  // The length of the longest key stored.
  std::size_t longestKey() const { return longestKey_; }
  bool empty() const { return map_.empty(); }

  // Lookups of keys hashed from paragraph text: the hasher to hash them with, and the
  // definition whose key hashes to `hash` and is `key`, or nullptr.
  detail::LabelHasher& hasher() { return hasher_; }
  const reference* findHashed(std::uint64_t hash, std::string_view key);

  // Reference links and images may take at most max(16 x input length, 1 MiB) bytes
  // (destination plus title, counted at each use, in document order) from their definitions;
  // a use past that does not resolve. `affordable` gives r back when its use fits (nullptr
  // otherwise), and `charge` counts a use that made a link or image.
  const reference* affordable(const reference* r) const;
  void charge(const reference& r);
  // What the uses so far have taken, and taking it back to such a figure: a block whose uses
  // were charged and is then read again (a list read as tight that turns loose) is charged
  // once, as in one reading.
  std::size_t charged() const { return used_; }
  void rewind(std::size_t charged) { used_ = charged; }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  bool inInput(std::string_view bytes) const;

  std::unordered_map<std::string, reference, KeyHash, std::equal_to<>> map_;
  // The bytes of the definitions read from a working buffer (the text of a quote or a list
  // item), which may go before the definition is used. Never changed once kept: links view
  // them, also after a later definition replaced theirs.
  std::deque<std::string> kept_;
  // The entries in the order they were first defined (a map's entries stay put as it grows),
  // which is also about the order of their memory: indexing them so is cache-friendly,
  // walking the map itself is not.
  std::vector<const detail::ReferenceEntry*> inOrder_;
  detail::LabelHasher hasher_;
  detail::KeyIndex index_;
  bool indexed_ = false;  // index_ holds every definition
  std::size_t longestKey_ = 0;
  std::string_view input_;
  std::size_t used_ = 0;
};

// Where scanLinkRef found a definition's parts; a line end of 0 means there is none.
struct linkRefPositions {
  std::size_t linkOffset = 0, linkEnd = 0, titleOffset = 0, titleEnd = 0, lineEnd = 0;
};
// Records a definition starting at `data` and returns the position of the line end that closes
// it, or 0 when no definition starts there.
std::size_t isReference(Markdown& p, std::string_view data, int tabSize);
linkRefPositions scanLinkRef(Markdown& p, std::string_view data, std::size_t i);
// The definition for a label (lower-cased the same way as the keys), or nullptr.
const reference* getRef(Markdown& p, std::string_view refid);

}  // namespace tarnwick
