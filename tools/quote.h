// The quoting of text in the debugging tools' dumps: the bytes between quotes, with the quote,
// the backslash and the control bytes escaped, so that a line of the dump holds the text
// whole and can be read back. The dumps differ only in how they write what needs escaping,
// which a style names: the tree dump's single-quoted text, and the JSON strings of the token
// dump.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bytewise/ascii.h"
#include "bytewise/utf8.h"

namespace tools {

struct QuoteStyle {
  char quote;                   // written around the text, and escaped inside it
  std::string_view byteEscape;  // written before the two hex digits of a byte to escape
  bool escapeInvalidUtf8;       // whether bytes from 0x80 up that are not UTF-8 are escaped
};

// Single quotes and \xNN; bytes from 0x80 up pass unchanged, so that UTF-8 text stays readable
// and no byte is hidden behind a replacement.
inline constexpr QuoteStyle kTreeText{'\'', "\\x", false};
// A JSON string: double quotes and \u00NN. UTF-8 passes unchanged; any other byte from 0x80 up
// is written as the code point of its value, so that the line stays valid JSON.
inline constexpr QuoteStyle kJsonString{'"', "\\u00", true};

inline void appendByteEscape(std::string& out, unsigned char b, const QuoteStyle& style) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += style.byteEscape;
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

// Appends `s` escaped, without the quotes: the quote and the backslash after a backslash, line
// feed, tab and carriage return as \n \t \r, other control bytes (below 0x20, and 0x7F) as a
// byte escape, bytes from 0x80 up as the style says, every other byte as it is.
inline void AppendEscaped(std::string& out, std::string_view s, const QuoteStyle& style) {
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 && style.escapeInvalidUtf8) {
      const std::size_t n = bytewise::DecodeFirstUtf8(s.substr(i)).length;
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
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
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

}  // namespace tools
