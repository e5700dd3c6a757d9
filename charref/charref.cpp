// Character-reference decoding as the HTML tokenizer's character reference states do it: the
// named form by longest match against the standard's table, and the decimal and hexadecimal
// forms with the numeric character reference end state's replacements.
#include "charref/charref.h"

#include <cstdint>

#include "bytewise/ascii.h"
#include "charref/entities.h"

namespace charref {
namespace {

using bytewise::IsAlnum;
using detail::Entity;
using detail::FindEntity;
using detail::FindLegacyPrefix;
using detail::kEntities;
using detail::kEntityCount;
using detail::kLegacy;
using detail::kMaxNameLength;

constexpr bool TableIsSorted() {
  for (std::size_t i = 1; i < kEntityCount; ++i) {
    if (!(std::string_view(kEntities[i - 1].name) < std::string_view(kEntities[i].name))) {
      return false;
    }
  }
  return true;
}
static_assert(TableIsSorted(), "the binary searches need entities.inc sorted by name");

// In sorted order a name that prefixes any other also prefixes the one right after it, as
// every string between a name and its extension starts with that name.
constexpr bool NoLegacyNamePrefixesAnother() {
  for (std::size_t i = 1; i < kLegacy.size(); ++i) {
    if (std::string_view(kEntities[kLegacy[i]].name).starts_with(kEntities[kLegacy[i - 1]].name)) {
      return false;
    }
  }
  return true;
}
static_assert(NoLegacyNamePrefixesAnother(), "FindLegacyPrefix relies on it");

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

// References to 0x80-0x9F are read as the Windows-1252 bytes that old pages meant; the five
// bytes that code page leaves undefined keep their C1 code points.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80-0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88-0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90-0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98-0x9F
};

// The digit's value in base 10 or 16, or -1 when `c` is no digit of that base.
int DigitValue(char c, bool hex) {
  if (bytewise::IsDigit(c)) return c - '0';
  return hex ? bytewise::HexValue(c) : -1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// What a numeric reference to `v` stands for: NUL, surrogates and values past Unicode cannot
// be written as characters, so they become U+FFFD.
char32_t NumericCodePoint(std::uint32_t v) {
  if (v == 0 || v > kMaxCodePoint || (v >= 0xD800 && v <= 0xDFFF)) return kReplacement;
  if (v >= 0x80 && v <= 0x9F) return kWindows1252[v - 0x80];
  return static_cast<char32_t>(v);
}

// "&#" digits or "&#x" / "&#X" hex digits, then an optional ";".
std::size_t DecodeNumeric(std::string& out, std::string_view s) {
  std::size_t i = 2;
  const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
  if (hex) ++i;
  const std::size_t first_digit = i;
  std::uint32_t value = 0;
  for (; i < s.size(); ++i) {
    const int d = DigitValue(s[i], hex);
    if (d < 0) break;
    // Once past the largest code point the value only has to stay past it: stop growing so
    // that no run of digits can overflow.
    if (value <= kMaxCodePoint) value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
  }
  if (i == first_digit) return 0;
  if (i < s.size() && s[i] == ';') ++i;
  AppendUtf8(out, NumericCodePoint(value));
  return i;
}

// The value of the references that escaped HTML is made of (an HTML writer's, the engine's
// own) for a name with its ";" taken off, else nullptr: the table's values, without a search of
// its 89 KB, which would be a request's only reading of it.
const char* escapingValue(std::string_view name) {
  if (name == "amp") return "&";
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "quot") return "\"";
  return nullptr;
}

// The longest name of the table that the text after "&" starts with.
std::size_t DecodeNamed(std::string& out, std::string_view s, Mode mode) {
  const std::string_view rest = s.substr(1);
  // Names are ASCII alphanumerics with an optional final ";", so only the alphanumeric run
  // after "&" can match, and never more of it than the longest name: a longer run costs no
  // more than that.
  std::size_t run = 0;
  while (run < rest.size() && run < kMaxNameLength && IsAlnum(rest[run]))
    ++run;
  if (run < rest.size() && rest[run] == ';') {
    if (const char* value = escapingValue(rest.substr(0, run))) {
      out += value;
      return 1 + run + 1;
    }
    if (const Entity* e = FindEntity(rest.substr(0, run + 1))) {
      out += e->value;
      return 1 + run + 1;
    }
  }
  // Without the ";" only a legacy name can match, as a prefix of the run.
  const Entity* e = FindLegacyPrefix(rest.substr(0, run));
  if (e == nullptr) return 0;
  const std::size_t len = std::string_view(e->name).size();
  // In attribute values such a name running into more of a word, or into "=", is kept as
  // written: it is far more often part of a URL's query than a reference.
  if (mode == Mode::Attribute && len < rest.size() && (IsAlnum(rest[len]) || rest[len] == '=')) {
    return 0;
  }
  out += e->value;
  return 1 + len;
}

}  // namespace

std::size_t DecodeOne(std::string& out, std::string_view s, Mode mode) {
  if (s.size() < 2 || s[0] != '&') return 0;
  if (s[1] == '#') return DecodeNumeric(out, s);
  if (IsAlnum(s[1])) return DecodeNamed(out, s, mode);
  return 0;
}

void DecodeAppend(std::string& out, std::string_view s, Mode mode) {
  // No reserve here: callers append piece by piece to one buffer, and an exact reserve per
  // call would defeat the string's geometric growth.
  for (std::size_t amp = s.find('&'); amp != std::string_view::npos; amp = s.find('&')) {
    out.append(s.substr(0, amp));
    s.remove_prefix(amp);
    std::size_t used = DecodeOne(out, s, mode);
    if (used == 0) {
      out.push_back('&');
      used = 1;
    }
    s.remove_prefix(used);
  }
  out.append(s);
}

std::string Decode(std::string_view s, Mode mode) {
  std::string out;
  out.reserve(s.size());
  DecodeAppend(out, s, mode);
  return out;
}

}  // namespace charref
