// ASCII byte classes and case, for every library of the project. Each is a plain test of one
// byte, independent of the C library's locale, and constexpr, so tables built at compile time
// can use them. Bytes from 0x80 up belong to no class here and have no case.
//
// White space differs between the formats the project reads, so each set has its own name:
//   IsSpaceOrTab     space, tab: the indentation and blank-line bytes of Markdown.
//   IsCSpace         space, tab, line feed, vertical tab, form feed, carriage return: the six
//                    bytes of the C library's isspace in the "C" locale, the white space the
//                    Markdown inline rules test for.
//   IsHtmlSpace      space, tab, line feed, form feed, carriage return: the HTML standard's
//                    ASCII white space, which its tokenizer splits on. RE2's \s is the same
//                    five bytes, so the sanitiser's ASCII matchers use it too.
//   IsJsonSpace      space, tab, line feed, carriage return: JSON's insignificant white space.
#pragma once

#include <string_view>

namespace bytewise {

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool IsAlpha(char c) {
  return IsLower(c) || IsUpper(c);
}
constexpr bool IsAlnum(char c) {
  return IsDigit(c) || IsAlpha(c);
}
constexpr bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a hexadecimal digit, either case; -1 for any other byte.
constexpr int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The C0 controls (0x00 to 0x1F) and DEL (0x7F): the bytes that are not printable ASCII and
// not above it.
constexpr bool IsControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// Printable ASCII: space (0x20) to "~" (0x7E).
constexpr bool IsPrint(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x20 && b <= 0x7E;
}

// The URL standard's "C0 control or space" (0x00 to 0x20), which a browser strips from both
// ends of a URL, and its "ASCII tab or newline", which it then removes from anywhere in it.
constexpr bool IsC0ControlOrSpace(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}
constexpr bool IsTabOrNewline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

constexpr bool IsSpaceOrTab(char c) {
  return c == ' ' || c == '\t';
}
constexpr bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool IsHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
constexpr bool IsJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// `s` without the spaces and tabs at its two ends.
constexpr std::string_view TrimSpacesAndTabs(std::string_view s) {
  while (!s.empty() && IsSpaceOrTab(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsSpaceOrTab(s.back()))
    s.remove_suffix(1);
  return s;
}

// A-Z to a-z; every other byte as it is.
constexpr char ToLower(char c) {
  return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
// a-z to A-Z; every other byte as it is.
constexpr char ToUpper(char c) {
  return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace bytewise
