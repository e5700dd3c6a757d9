// The sanitising pass: Policy::SanitizeBytes re-tokenises an HTML fragment and writes back only
// the tokens and attributes the policy allows, in one fixed form: tag and attribute names as
// the tokenizer lower-cased them, every attribute value in double quotation marks, and text and
// values with exactly six characters escaped (& ' < > " and carriage return). Comments and
// doctypes are dropped; a tokenizer failure other than the end of the input gives an empty
// result. Policy::validURL, private to the package, checks and normalises link and image
// addresses. Both are declared in policy.h, the streaming form in sanitizer.h; this header adds
// the pieces the pass is made of, and is internal to the package.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "htmltok/tokenizer.h"
#include "scourwell/policy.h"
#include "scourwell/sanitizer.h"

namespace scourwell {

// Attributes that survive filtering. Filtering one tag after another reuses the strings'
// storage, so a long document allocates only while values keep outgrowing earlier ones:
// sanitising the HTML of 3.8 MB of documents takes 99.7 million instructions so, 101.2 million
// with a std::vector of attributes cleared for each tag (callgrind).
class attrList {
 public:
  struct attr {
    std::string Key;
    std::string Val;
  };

  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  attr& operator[](std::size_t i) { return items_[i]; }
  const attr& operator[](std::size_t i) const { return items_[i]; }
  attr* begin() { return items_.data(); }
  attr* end() { return items_.data() + size_; }
  const attr* begin() const { return items_.data(); }
  const attr* end() const { return items_.data() + size_; }

  attr& push(std::string_view key, std::string_view val);
  // Keeps the first `n` attributes.
  void truncate(std::size_t n) { size_ = n < size_ ? n : size_; }

 private:
  std::vector<attr> items_;
  std::size_t size_ = 0;
};

// Whether `url` is written exactly as its normal form, in one of two common shapes that need no
// parse to tell: a path ("/a/b.html") or "scheme://host/path", all of lower-case scheme and host
// letters, digits and - . _ ~ (and "/" in the path). Gives the scheme ("" for the path) when it
// is, nullopt when the full URL check must decide.
std::optional<std::string_view> plainURLScheme(std::string_view url);

}  // namespace scourwell
