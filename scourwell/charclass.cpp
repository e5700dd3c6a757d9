// RE2's reading of a value: its classes from utf8proc's general categories, its "." and its
// case folding onto ASCII.
#include "scourwell/charclass.h"

#include <cstdint>

#include "bytewise/ascii.h"
#include "bytewise/utf8.h"

namespace scourwell::charclass {

namespace {

// kLetterNumberBlock and kLetterNumberBits: the code points of L* and N*, from utf8proc's general
// categories, in a table of a few KB made at build time (letter_number_table.cpp).
#include "scourwell/letter_number_table.inc"

// U+0345 COMBINING GREEK YPOGEGRAMMENI is a mark whose case partner U+0399 is a letter, so
// "(?i)" brings it into \p{L}; no other code point gains or loses membership by folding.
constexpr char32_t kYpogegrammeni = 0x345;

// The two characters outside ASCII that fold onto ASCII letters, as UTF-8.
constexpr std::string_view kLongS = "\xC5\xBF";       // U+017F, onto s
constexpr std::string_view kKelvin = "\xE2\x84\xAA";  // U+212A, onto k

}  // namespace

bool isLetterOrNumber(char32_t c, bool folded) {
  if (c >= 0x110000) return false;
  const std::uint64_t* bits = kLetterNumberBits[kLetterNumberBlock[c >> 8]];
  if (((bits[(c & 0xFF) >> 6] >> (c & 63)) & 1) != 0) return true;
  return folded && c == kYpogegrammeni;
}

std::size_t memberLength(std::string_view s, beyondASCII more) {
  if (more == beyondASCII::nothing) return 0;
  const bytewise::Utf8Decoded d = bytewise::DecodeFirstUtf8(s);
  if (d.length == 0) return 0;
  return isLetterOrNumber(d.code_point, more == beyondASCII::lettersAndNumbersFolded) ? d.length
                                                                                      : 0;
}

std::size_t dotLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) return lead == '\n' ? 0 : 1;
  std::size_t n = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!bytewise::IsUtf8Continuation(s[i])) return 0;
  }
  return n;
}

bool equalsFolded(std::string_view value, std::string_view word) {
  std::size_t i = 0;
  for (char w : word) {
    if (i == value.size()) return false;
    const char c = value[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (bytewise::ToLower(c) != w) return false;
      ++i;
    } else if (w == 's' && value.substr(i, kLongS.size()) == kLongS) {
      i += kLongS.size();
    } else if (w == 'k' && value.substr(i, kKelvin.size()) == kKelvin) {
      i += kKelvin.size();
    } else {
      return false;
    }
  }
  return i == value.size();
}

bool isOneOfFolded(std::string_view value, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (equalsFolded(value, w)) return true;
  }
  return false;
}

bool equalASCIIFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (bytewise::ToLower(a[i]) != bytewise::ToLower(b[i])) return false;
  }
  return true;
}

bool containsASCIIFold(std::string_view s, std::string_view word) {
  if (word.size() > s.size()) return false;
  for (std::size_t i = 0; i + word.size() <= s.size(); ++i) {
    if (equalASCIIFold(s.substr(i, word.size()), word)) return true;
  }
  return false;
}

}  // namespace scourwell::charclass
