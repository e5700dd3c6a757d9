// The sanitising pass's output: one growing byte buffer written through a cursor, and the
// escaping of text and attribute values into it. Rendered HTML is dense with short tokens (a
// tag, a one-byte text, a tag), so each token asks once for room for the most it can write and
// then stores its pieces without a capacity check for each.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "hugepage/buffer.h"

namespace scourwell {

namespace detail {

// A byte's escape: up to five bytes, stored in eight so that it is copied as one word.
// Sanitising a megabyte of text in which every sixth byte is escaped takes 113.9 million
// instructions so, 115.7 million with a copy of the escape's own length (callgrind).
struct escape {
  char bytes[8];
  std::size_t size;  // 0 for a byte that is written as it is
};

inline constexpr std::size_t kLongestEscape = 5;

inline constexpr std::array<escape, 256> kEscapes = [] {
  std::array<escape, 256> t{};
  const auto set = [&t](unsigned char c, std::string_view rep) {
    for (std::size_t i = 0; i < rep.size(); ++i)
      t[c].bytes[i] = rep[i];
    t[c].size = rep.size();
  };
  set('&', "&amp;");
  set('\'', "&#39;");
  set('<', "&lt;");
  set('>', "&gt;");
  set('"', "&#34;");
  set('\r', "&#13;");
  return t;
}();

// Text is escaped a block of this many bytes at a time.
inline constexpr std::size_t kEscapeBlock = 16;

// Writes the `n` bytes at `in` escaped, one at a time, to `w`, which must have room for
// n * kLongestEscape + 3 bytes (an escape is copied as eight); gives the place after them.
inline char* putEscaped(char* w, const char* in, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const escape& e = kEscapes[static_cast<unsigned char>(in[i])];
    if (e.size == 0) {
      *w++ = in[i];
    } else {
      std::memcpy(w, e.bytes, sizeof e.bytes);
      w += e.size;
    }
  }
  return w;
}

}  // namespace detail

class output {
 public:
  // Sized for `sizeHint` bytes of output from `memory`; more is taken as needed.
  output(std::size_t sizeHint, hugepage::Memory& memory);

  // Room for `n` more bytes after those written: the place to write them, valid until the next
  // call of room. Bytes written there count once passed to wrote.
  char* room(std::size_t n) {
    if (buf_.capacity() - buf_.size() < n) grow(n);
    return buf_.end();
  }
  // Ends the bytes written at `end`, a place inside the last room given.
  void wrote(const char* end) { buf_.endAt(end); }

  // Appends `s` as it is.
  void raw(std::string_view s) { wrote(put(room(s.size()), s)); }
  // Appends `s` with & ' < > " and carriage return written as "&amp;", "&#39;", "&lt;", "&gt;",
  // "&#34;" and "&#13;"; every other byte is copied. Most texts between tags are a few bytes,
  // which are escaped here in line; longer ones a block at a time.
  void escaped(std::string_view s) {
    if (s.size() >= detail::kEscapeBlock) return escapedBlocks(s);
    char* w = room(s.size() * detail::kLongestEscape + 3);
    wrote(detail::putEscaped(w, s.data(), s.size()));
  }

  // Forgets everything written.
  void clear() { buf_.clear(); }
  // The bytes written, with the room past them; the output is left empty.
  hugepage::Buffer take();

  // Copies `s` to `at` and gives the place after it. Tag names and keys are mostly a few
  // bytes, which two fixed-size copies (overlapping when the length is not a power of two)
  // move for less than a call of memcpy costs. Sanitising the HTML of 3.8 MB of documents
  // takes 99.4 million instructions so, 99.65 million with std::copy; a megabyte of text in
  // which every sixth byte is escaped 113.8 million against 114.3 million (callgrind).
  static char* put(char* at, std::string_view s) {
    const char* from = s.data();
    const std::size_t n = s.size();
    if (n >= 1 && n <= 3) {
      at[0] = from[0];
      at[n / 2] = from[n / 2];
      at[n - 1] = from[n - 1];
    } else if (n >= 4 && n <= 7) {
      std::memcpy(at, from, 4);
      std::memcpy(at + n - 4, from + n - 4, 4);
    } else if (n >= 8 && n <= 16) {
      std::memcpy(at, from, 8);
      std::memcpy(at + n - 8, from + n - 8, 8);
    } else if (n > 16) {
      std::memcpy(at, from, n);
    }
    return at + n;
  }

 private:
  void grow(std::size_t n);
  void escapedBlocks(std::string_view s);

  hugepage::Buffer buf_;
};

}  // namespace scourwell
