// The sanitising pass's output: one growing byte buffer written through a cursor, and the
// escaping of text and attribute values into it. Rendered HTML is dense with short tokens (a
// tag, a one-byte text, a tag), so each token asks once for room for the most it can write and
// then stores its pieces without a capacity check for each.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace scourwell {

class output {
 public:
  // Sized for `sizeHint` bytes of output; more is taken as needed.
  explicit output(std::size_t sizeHint);

  // Room for `n` more bytes after those written: the place to write them, valid until the next
  // call of room. Bytes written there count once passed to wrote.
  char* room(std::size_t n) {
    if (buf_.size() - len_ < n) grow(n);
    return buf_.data() + len_;
  }
  // Ends the bytes written at `end`, a place inside the last room given.
  void wrote(const char* end) { len_ = static_cast<std::size_t>(end - buf_.data()); }

  // Appends `s` as it is.
  void raw(std::string_view s) { wrote(put(room(s.size()), s)); }
  // Appends `s` with & ' < > " and carriage return written as "&amp;", "&#39;", "&lt;", "&gt;",
  // "&#34;" and "&#13;"; every other byte is copied.
  void escaped(std::string_view s);

  // Forgets everything written.
  void clear() { len_ = 0; }
  // The bytes written; the buffer is left empty.
  std::string take();

  // Copies `s` to `at` and gives the place after it.
  static char* put(char* at, std::string_view s) {
    if (!s.empty()) std::memcpy(at, s.data(), s.size());
    return at + s.size();
  }

 private:
  void grow(std::size_t n);

  std::string buf_;  // its size is the room made so far; only the first len_ bytes are output
  std::size_t len_ = 0;
};

}  // namespace scourwell
