// Lower-case mapping and white-space trimming of UTF-8 text. Case data comes from utf8proc;
// decoding is our own strict one, so that invalid bytes are recognised the same way by every
// helper here and passed through as they are.
#include "unitext/unitext.h"

#include <utf8proc.h>

#include "bytewise/ascii.h"
#include "bytewise/utf8.h"

namespace unitext {
namespace {

using bytewise::DecodeFirstUtf8;
using bytewise::DecodeLastUtf8;
using bytewise::Utf8Decoded;

void AppendLower(std::string& out, char32_t c) {
  utf8proc_uint8_t buf[4];
  const auto lower = utf8proc_tolower(static_cast<utf8proc_int32_t>(c));
  const auto n = utf8proc_encode_char(lower, buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

}  // namespace

std::string ToLower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const char b = s[i];
    if (static_cast<unsigned char>(b) < 0x80) {
      // Most text is ASCII: map it here without a table lookup.
      out.push_back(bytewise::ToLower(b));
      ++i;
      continue;
    }
    const Utf8Decoded d = DecodeFirstUtf8(s.substr(i));
    if (d.length == 0) {
      out.push_back(b);
      ++i;
      continue;
    }
    AppendLower(out, d.code_point);
    i += d.length;
  }
  return out;
}

bool IsSpace(char32_t c) {
  switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view TrimSpace(std::string_view s) {
  // Bytes that are not UTF-8 are never white space, so they end the trim.
  for (Utf8Decoded d = DecodeFirstUtf8(s); d.length != 0 && IsSpace(d.code_point);
       d = DecodeFirstUtf8(s)) {
    s.remove_prefix(d.length);
  }
  for (Utf8Decoded d = DecodeLastUtf8(s); d.length != 0 && IsSpace(d.code_point);
       d = DecodeLastUtf8(s)) {
    s.remove_suffix(d.length);
  }
  return s;
}

}  // namespace unitext
