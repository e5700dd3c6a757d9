// The kinds of syntax error, from a second reading of the JSON text by its grammar: token by
// token, as the library's lexer reads it, until the token at the fault.
#include "types/fault.h"

#include <optional>

#include "bytewise/ascii.h"
#include "bytewise/utf8.h"

namespace types::detail {
namespace {

constexpr std::string_view kEndOfInput = "unexpected end of input";
constexpr std::string_view kUnterminatedString = "unterminated string";
constexpr std::string_view kInvalidUtf8 = "invalid UTF-8 in a string";
constexpr std::string_view kControlCharacter = "unescaped control character in a string";
constexpr std::string_view kInvalidEscape = "invalid escape in a string";
constexpr std::string_view kMalformedNumber = "malformed number";
constexpr std::string_view kUnexpectedCharacter = "unexpected character";
constexpr std::string_view kUnexpectedToken = "unexpected token";

// A token read from its first byte: where it ends, or what is wrong in it.
struct token {
  std::size_t end = 0;
  std::optional<std::string_view> fault;
};

token ended(std::size_t end) {
  return {end, std::nullopt};
}
token faulty(std::string_view kind) {
  return {0, kind};
}

// The code unit of the four hex digits at `i`, or none when they are not four hex digits.
std::optional<unsigned> hexQuad(std::string_view s, std::size_t i) {
  if (i + 4 > s.size()) return std::nullopt;
  unsigned unit = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    const char c = s[k];
    if (!bytewise::IsHexDigit(c)) return std::nullopt;
    unit = unit * 16 + static_cast<unsigned>(bytewise::HexValue(c));
  }
  return unit;
}

bool isHighSurrogate(unsigned u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(unsigned u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// The end of the escape whose backslash is at `i`, or none when it is not a valid one: a
// \u escape of a high surrogate must be followed by one of a low surrogate, and a low one
// may not stand alone.
std::optional<std::size_t> escapeEnd(std::string_view s, std::size_t i) {
  if (i + 1 >= s.size()) return std::nullopt;
  const char c = s[i + 1];
  if (c != 'u') {
    const bool simple = c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' ||
                        c == 'r' || c == 't';
    return simple ? std::optional(i + 2) : std::nullopt;
  }
  const std::optional<unsigned> unit = hexQuad(s, i + 2);
  if (!unit || isLowSurrogate(*unit)) return std::nullopt;
  if (!isHighSurrogate(*unit)) return i + 6;
  if (s.substr(i + 6, 2) != "\\u") return std::nullopt;
  const std::optional<unsigned> low = hexQuad(s, i + 8);
  if (!low || !isLowSurrogate(*low)) return std::nullopt;
  return i + 12;
}

token readString(std::string_view s, std::size_t i) {
  for (++i; i < s.size();) {
    const char c = s[i];
    if (c == '"') return ended(i + 1);
    if (c == '\\') {
      const std::optional<std::size_t> end = escapeEnd(s, i);
      if (!end) return faulty(kInvalidEscape);
      i = *end;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      return faulty(kControlCharacter);
    } else {
      const std::size_t n = bytewise::DecodeFirstUtf8(s.substr(i)).length;
      if (n == 0) return faulty(kInvalidUtf8);
      i += n;
    }
  }
  return faulty(kUnterminatedString);
}

std::size_t skipDigits(std::string_view s, std::size_t i) {
  while (i < s.size() && bytewise::IsDigit(s[i]))
    ++i;
  return i;
}

bool digitAt(std::string_view s, std::size_t i) {
  return i < s.size() && bytewise::IsDigit(s[i]);
}

// A minus sign, an integer part without leading zeros, a fraction, an exponent; the number
// ends at the first byte that cannot continue it.
token readNumber(std::string_view s, std::size_t i) {
  if (s[i] == '-') ++i;
  if (!digitAt(s, i)) return faulty(kMalformedNumber);
  i = s[i] == '0' ? i + 1 : skipDigits(s, i);
  if (i < s.size() && s[i] == '.') {
    if (!digitAt(s, ++i)) return faulty(kMalformedNumber);
    i = skipDigits(s, i);
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digitAt(s, i)) return faulty(kMalformedNumber);
    i = skipDigits(s, i);
  }
  return ended(i);
}

token readLiteral(std::string_view s, std::size_t i, std::string_view literal) {
  if (s.substr(i, literal.size()) != literal) return faulty(kUnexpectedCharacter);
  return ended(i + literal.size());
}

token readToken(std::string_view s, std::size_t i) {
  switch (s[i]) {
    case '[':
    case ']':
    case '{':
    case '}':
    case ':':
    case ',':
      return ended(i + 1);
    case '"':
      return readString(s, i);
    case 't':
      return readLiteral(s, i, "true");
    case 'f':
      return readLiteral(s, i, "false");
    case 'n':
      return readLiteral(s, i, "null");
    default:
      if (s[i] == '-' || bytewise::IsDigit(s[i])) return readNumber(s, i);
      return faulty(kUnexpectedCharacter);
  }
}

}  // namespace

std::string_view SyntaxFaultKind(std::string_view json, std::size_t offset) {
  std::size_t i = 0;
  // A byte order mark may open the text; the start of one that is not whole is out of place.
  if (json.starts_with('\xEF')) {
    if (!json.starts_with("\xEF\xBB\xBF")) return kUnexpectedCharacter;
    i = 3;
  }
  for (;;) {
    while (i < json.size() && bytewise::IsJsonSpace(json[i]))
      ++i;
    if (i >= json.size()) return kEndOfInput;
    const token t = readToken(json, i);
    if (t.fault) return *t.fault;
    // A whole token that ends past the fault is the one the grammar had no place for.
    if (t.end > offset) return kUnexpectedToken;
    i = t.end;
  }
}

}  // namespace types::detail
