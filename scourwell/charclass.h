// A value as RE2 reads it, for the hand-written matchers of the package's patterns: which bytes
// make one character, which characters RE2's classes hold and how "(?i)" folds them. Found by
// trying RE2 (the version the project builds with) on every code point and on every sequence
// of up to three bytes (four-byte ones sampled); the differential tests hold every matcher to
// RE2 on the same ground:
//
// - A class ([...], \p{L}, \p{N}, \s) matches only a well-formed UTF-8 sequence of a member:
//   the shortest form of a scalar value. Overlong forms, surrogates, values past U+10FFFF, stray
//   continuation bytes, bytes that start nothing and truncated sequences match no class.
// - "." is laxer: an ASCII byte but line feed, or a lead byte C2-DF, E0-EF or F0-F4 with one,
//   two or three continuation bytes, whatever they encode (so overlong three- and four-byte
//   forms, surrogates and F4 values past U+10FFFF are one character to it).
// - \p{L} and \p{N} are the Unicode general categories L* and N*; RE2's tables and utf8proc's
//   give the same sets for every code point. \s is the five ASCII bytes of IsHtmlSpace only.
// - "(?i)" uses simple case folding: the only characters outside ASCII that fold onto ASCII
//   letters are U+017F (onto s) and U+212A (onto k). Under it \p{L} and \p{N} also take
//   U+0345, whose case partner is the letter U+0399.
// - An unanchored search may start at any byte, a continuation byte included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace scourwell::charclass {

// A set of ASCII bytes, built at compile time from a predicate.
class asciiSet {
 public:
  template <class Pred>
  constexpr explicit asciiSet(Pred pred) {
    for (int c = 0; c < 128; ++c) {
      if (pred(static_cast<char>(c))) bits_[c / 64] |= std::uint64_t{1} << (c % 64);
    }
  }
  constexpr bool has(unsigned char c) const {
    return c < 128 && ((bits_[c / 64] >> (c % 64)) & 1) != 0;
  }

 private:
  std::array<std::uint64_t, 2> bits_{};
};

// What a class holds beyond its ASCII bytes.
enum class beyondASCII : unsigned char {
  nothing,
  lettersAndNumbers,        // \p{L} and \p{N}
  lettersAndNumbersFolded,  // the same under "(?i)"
};

// True for a code point of \p{L} or \p{N} (with `folded`, as "(?i)" widens them).
bool isLetterOrNumber(char32_t c, bool folded);

// The length of the well-formed character at the start of `s` (which starts with a byte above
// 0x7F) when the class holds it, else 0.
std::size_t memberLength(std::string_view s, beyondASCII more);

// True when every character of `s` is in the class: the ASCII bytes of `ascii` and, beyond
// them, `more`. Written here so that each matcher's loop over ASCII bytes is inlined.
inline bool allIn(std::string_view s, const asciiSet& ascii, beyondASCII more) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (!ascii.has(c)) return false;
      ++i;
      continue;
    }
    if (more == beyondASCII::nothing) return false;
    const std::size_t n = memberLength(s.substr(i), more);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// True when every byte of `s` satisfies `pred` (ASCII-only classes: a byte above 0x7F fails
// any ASCII predicate, as it fails the class).
template <class Pred>
constexpr bool allOf(std::string_view s, Pred pred) {
  for (char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

// The length of the character that "." takes at the start of `s`, or 0 when none is there.
std::size_t dotLength(std::string_view s);

// `value` matches the lower-case ASCII `word` under "(?i)", Unicode simple case folding.
bool equalsFolded(std::string_view value, std::string_view word);

// `value` matches one of the lower-case ASCII `words` under "(?i)".
bool isOneOfFolded(std::string_view value, std::initializer_list<std::string_view> words);

// `a` and `b` equal when A-Z are taken as a-z (and nothing else is folded).
bool equalASCIIFold(std::string_view a, std::string_view b);

// `word` occurs in `s` when A-Z are taken as a-z: the search of "(?i)" for a word none of
// whose letters is s or k, the two onto which characters outside ASCII fold.
bool containsASCIIFold(std::string_view s, std::string_view word);

}  // namespace scourwell::charclass
