// The sanitising pass: Policy::SanitizeBytes re-tokenises an HTML fragment and writes back only
// the tokens and attributes the policy allows, in one fixed form: tag and attribute names as
// the tokenizer lower-cased them, every attribute value in double quotation marks, and text and
// values with exactly six characters escaped (& ' < > " and carriage return). Comments and
// doctypes are dropped; a tokenizer failure other than the end of the input gives an empty
// result. Policy::validURL checks and normalises link and image addresses. Both are declared
// in policy.h; this header adds the pieces the pass is made of.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "htmltok/tokenizer.h"
#include "scourwell/policy.h"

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

// Gives the next token; its views stay valid until the following call. The last token is the
// Error token.
using tokenSource = std::function<const htmltok::Token&()>;

// The token loop of Policy::sanitize over any token source; `sizeHint` is the input size, to size
// the output buffer once. Policy::sanitize runs the same loop over the HTML tokenizer directly,
// without a call through std::function for every token.
std::string sanitizeTokens(const Policy& p, std::size_t sizeHint, const tokenSource& next);

class pass;

// The sanitising pass over HTML that arrives in pieces: feeding the pieces of a text in order
// and then finishing gives exactly p.SanitizeBytes(text), however the text was cut, without the
// text ever being held whole.
//
// A piece is tokenized behind what is held back from the pieces before it; every token that
// ends before the end of those bytes goes to the pass, since more bytes cannot change it. The
// rest is held back: the token that reaches the end (a text run, tag or comment may go on in
// the next piece), and a start tag whose raw text reaches it too, since a tokenizer started
// after that tag would read the raw text as markup. A token that never ends (an unclosed
// comment early on keeps everything after it in one token) is read again only once what is
// held back has doubled since the last try, so the work stays linear in the text.
//
// Nothing is read before `firstRead` bytes have come: a shorter text is sanitised whole when
// the sanitiser finishes, exactly as SanitizeBytes does, so it costs only its copy.
class Sanitizer {
 public:
  static constexpr std::size_t kFirstRead = 32 * 1024;

  // `sizeHint` is what the output is expected to grow to; room beyond it is made as needed.
  Sanitizer(const Policy& p, std::size_t sizeHint, std::size_t firstRead = kFirstRead);
  // The policy is used until Finish: it may not be a temporary.
  Sanitizer(Policy&&, std::size_t, std::size_t = kFirstRead) = delete;
  ~Sanitizer();
  Sanitizer(const Sanitizer&) = delete;
  Sanitizer& operator=(const Sanitizer&) = delete;

  void Feed(std::string_view html);
  // The sanitised text of all that was fed. The sanitiser is spent after it.
  std::string Finish();

 private:
  // Hands the pass the tokens of `html` that no further byte can change; gives the offset where
  // the first token that could change starts.
  std::size_t settle(std::string_view html);

  const Policy& policy_;
  std::size_t sizeHint_;
  std::unique_ptr<pass> pass_;  // made at the first read
  std::string held_;            // the bytes fed and not yet gone to the pass
  std::size_t settled_ = 0;     // how many bytes have gone to the pass
  std::size_t retryAt_;         // the size held_ must reach before it is read (again)
};

}  // namespace scourwell
