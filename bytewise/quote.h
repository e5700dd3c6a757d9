// Quoted text for dumps and debug strings: the bytes between quotes, with the quote, the
// backslash and the control bytes escaped, so that a line holds the text whole and can be read
// back. The quoters differ only in how they write what needs escaping, which a style names: the
// tree dump's single-quoted text, the JSON strings of the token dump, and the engine's debug
// strings of its records.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bytewise/ascii.h"
#include "bytewise/utf8.h"

namespace bytewise {

struct QuoteStyle {
  // What becomes of the bytes from 0x80 up.
  enum class high : unsigned char {
    pass,               // unchanged
    escapeInvalidUtf8,  // UTF-8 unchanged, every other byte escaped
    escapeAll,          // every one escaped
  };
  char quote;                   // written around the text, and escaped inside it
  std::string_view byteEscape;  // written before the two hex digits of a byte to escape
  high highBytes;
  bool letterEscapes;  // \a \b \f \v for those four control bytes, not a byte escape
};

// Single quotes and \xNN; bytes from 0x80 up pass unchanged, so that UTF-8 text stays readable
// and no byte is hidden behind a replacement.
inline constexpr QuoteStyle kTreeText{'\'', "\\x", QuoteStyle::high::pass, false};
// A JSON string: double quotes and \u00NN. UTF-8 passes unchanged; any other byte from 0x80 up
// is written as the code point of its value, so that the line stays valid JSON.
inline constexpr QuoteStyle kJsonString{'"', "\\u00", QuoteStyle::high::escapeInvalidUtf8, false};
// Double quotes, and only printable ASCII as it is: every other byte as \xNN but for the
// control bytes that have a letter escape.
inline constexpr QuoteStyle kDebugString{'"', "\\x", QuoteStyle::high::escapeAll, true};

inline void appendByteEscape(std::string& out, unsigned char b, const QuoteStyle& style) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += style.byteEscape;
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

// The letter that escapes the control byte `c` after a backslash, or 0 when it has none in
// `style`.
constexpr char escapeLetter(char c, const QuoteStyle& style) {
  switch (c) {
    case '\n':
      return 'n';
    case '\t':
      return 't';
    case '\r':
      return 'r';
    case '\a':
      return style.letterEscapes ? 'a' : 0;
    case '\b':
      return style.letterEscapes ? 'b' : 0;
    case '\f':
      return style.letterEscapes ? 'f' : 0;
    case '\v':
      return style.letterEscapes ? 'v' : 0;
    default:
      return 0;
  }
}

// Appends `s` escaped, without the quotes: the quote and the backslash after a backslash, line
// feed, tab and carriage return (and in some styles four more) as a letter escape, other control
// bytes (below 0x20, and 0x7F) as a byte escape, bytes from 0x80 up as the style says, every
// other byte as it is.
inline void AppendEscaped(std::string& out, std::string_view s, const QuoteStyle& style) {
  using high = QuoteStyle::high;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 && style.highBytes != high::pass) {
      const std::size_t n =
          style.highBytes == high::escapeAll ? 0 : bytewise::DecodeFirstUtf8(s.substr(i)).length;
      if (n == 0) {
        appendByteEscape(out, b, style);
        ++i;
      } else {
        out.append(s.substr(i, n));
        i += n;
      }
      continue;
    }
    if (c == style.quote || c == '\\') {
      out += '\\';
      out += c;
    } else if (const char letter = escapeLetter(c, style); letter != 0) {
      out += '\\';
      out += letter;
    } else if (bytewise::IsControl(c)) {
      appendByteEscape(out, b, style);
    } else {
      out += c;
    }
    ++i;
  }
}

// Appends `s` escaped and between the style's quotes.
inline void AppendQuoted(std::string& out, std::string_view s, const QuoteStyle& style) {
  out += style.quote;
  AppendEscaped(out, s, style);
  out += style.quote;
}

}  // namespace bytewise
