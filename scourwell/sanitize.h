// The sanitising pass: Policy::SanitizeBytes re-tokenises an HTML fragment and writes back only
// the tokens and attributes the policy allows, in one fixed form: tag and attribute names as
// the tokenizer lower-cased them, every attribute value in double quotation marks, and text and
// values with exactly six characters escaped (& ' < > " and carriage return). Comments and
// doctypes are dropped; a tokenizer failure other than the end of the input gives an empty
// result. Policy::checkURL, private to the package, checks and normalises link and image
// addresses. Both are declared in policy.h, the streaming form in sanitizer.h; this header adds
// the pieces the pass is made of, and is internal to the package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "htmltok/tokenizer.h"
#include "scourwell/policy.h"
#include "scourwell/sanitizer.h"

namespace scourwell {

// Attributes that survive filtering: each one the tag's own attribute, by its place in the tag,
// or one added, with its value as written or one the list keeps (a URL in normal form), or with
// words appended to it (a rel given nofollow). A tag may hold millions of attributes, each a
// few bytes of the input, so an entry is eight bytes and copies nothing; what the list keeps
// reuses its strings' storage from one tag to the next.
class attrList {
 public:
  struct attr {
    std::string_view Key;
    std::string_view Val;
    std::string_view Suffix;  // written right after the value: "" or words, each after a space
  };

  // Starts the list of a tag whose attributes are `source`, which must stay as they are while
  // the list is read. Throws std::bad_alloc for a tag of more attributes than an entry counts,
  // which only an input of many gigabytes could hold.
  void clear(std::span<const htmltok::Attribute> source = {}) {
    // An entry counts the tag's attributes, the few added and its extras in 32 bits; a tag of
    // more attributes needs gigabytes of records in the tokenizer before it comes here.
    if (source.size() > kMostAttributes) throw std::bad_alloc();
    source_ = source;
    items_.clear();
    addedUsed_ = 0;
    valuesUsed_ = 0;
    suffixesUsed_ = 0;
  }
  // Room for `n` attributes, so that a tag of very many grows the list once.
  void reserve(std::size_t n) {
    if (n > items_.capacity()) items_.reserve(n);
  }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  std::string_view key(std::size_t i) const { return source(items_[i]).Key; }
  attr operator[](std::size_t i) const {
    const entry e = items_[i];
    const htmltok::Attribute& a = source(e);
    switch (e.extra & kKind) {
      case kValue:
        return {a.Key, *values_.items[e.extra >> 2], {}};
      case kSuffix:
        return {a.Key, a.Val, *suffixes_.items[e.extra >> 2]};
      default:
        return {a.Key, a.Val, {}};
    }
  }

  // Keeps the tag's attribute `i` as written.
  void keep(std::size_t i) { items_.push_back({static_cast<std::uint32_t>(i), kNone}); }
  // Adds an attribute the tag does not hold; the bytes viewed must outlive the list's use.
  void add(std::string_view key, std::string_view val);
  // A new value for attribute `i`, which the list keeps until it is cleared. The attribute must
  // not have been given words.
  std::string& newValue(std::size_t i);
  // Writes " " and `word` after the value of attribute `i` (and after the words given it
  // before). The attributes of a tag take few different suffixes, each kept once.
  void appendWord(std::size_t i, std::string_view word);
  void swap(std::size_t i, std::size_t j) { std::swap(items_[i], items_[j]); }
  // Keeps the first `n` attributes.
  void truncate(std::size_t n) {
    if (n < items_.size()) items_.resize(n);
  }

 private:
  // An entry's extra: kNone, or the place of its value in values_ (kValue) or of its suffix in
  // suffixes_ (kSuffix), shifted left by two. Values replace a URL or a target and suffixes
  // follow a rel, so no attribute needs both; words given an attribute of a new value are
  // appended to that value, which is written the same.
  static constexpr std::size_t kMostAttributes = std::numeric_limits<std::uint32_t>::max() >> 3;
  static constexpr std::uint32_t kNone = 0;
  static constexpr std::uint32_t kValue = 1;
  static constexpr std::uint32_t kSuffix = 2;
  static constexpr std::uint32_t kKind = 3;
  struct entry {
    std::uint32_t attr;   // the tag's attribute by its place, or added_'s after source_.size()
    std::uint32_t extra;  // see kNone
  };
  const htmltok::Attribute& source(entry e) const {
    return e.attr < source_.size() ? source_[e.attr] : *added_.items[e.attr - source_.size()];
  }
  // Strings and records the list hands out, each on its own so that it stays where it is as more
  // are made; the first `used` of them belong to the current tag, the rest wait to be reused.
  template <class T>
  struct pool {
    std::vector<std::unique_ptr<T>> items;
    T& next(std::size_t& used) {
      if (used == items.size()) items.push_back(std::make_unique<T>());
      return *items[used++];
    }
  };

  std::span<const htmltok::Attribute> source_;
  std::vector<entry> items_;
  pool<htmltok::Attribute> added_;
  std::size_t addedUsed_ = 0;
  pool<std::string> values_;
  std::size_t valuesUsed_ = 0;
  pool<std::string> suffixes_;
  std::size_t suffixesUsed_ = 0;
};

// Whether `url` is written exactly as its normal form, in one of two common shapes that need no
// parse to tell: a path ("/a/b.html") or "scheme://host/path", all of lower-case scheme and host
// letters, digits and - . _ ~ (and "/" in the path). Gives the scheme ("" for the path) when it
// is, nullopt when the full URL check must decide.
std::optional<std::string_view> plainURLScheme(std::string_view url);

}  // namespace scourwell
