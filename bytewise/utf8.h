// Strict UTF-8 decoding of one code point at either end of a byte string, shared by the
// Unicode helpers and the debugging tools so that both call the same bytes invalid. Only
// shortest forms of Unicode scalar values count: overlong forms, surrogates, values past
// U+10FFFF and truncated or broken sequences are not UTF-8 here.
#pragma once

#include <cstddef>
#include <string_view>

namespace bytewise {

struct Utf8Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;  // bytes used; 0 when no valid sequence is there
};

constexpr bool IsUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The code point that `s` starts with.
constexpr Utf8Decoded DecodeFirstUtf8(std::string_view s) {
  if (s.empty()) return {};
  const auto lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII; 0xF5 and up only values past Unicode.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return {};
  }
  if (s.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsUtf8Continuation(s[i])) return {};
    c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  return {c, length};
}

// The code point that `s` ends with.
constexpr Utf8Decoded DecodeLastUtf8(std::string_view s) {
  if (s.empty()) return {};
  // A sequence is at most four bytes: step back over at most three continuation bytes.
  std::size_t start = s.size() - 1;
  while (start > 0 && s.size() - start < 4 && IsUtf8Continuation(s[start]))
    --start;
  const Utf8Decoded d = DecodeFirstUtf8(s.substr(start));
  if (d.length != s.size() - start) return {};
  return d;
}

}  // namespace bytewise
