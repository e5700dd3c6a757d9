// The package's named value patterns and their matchers. Each matcher decides every value as
// its pattern does under RE2 (charclass.h); "^...$" means the whole value, and "$" does not
// match before a final line feed.
#include "bytewise/ascii.h"
#include "scourwell/charclass.h"
#include "scourwell/policy.h"

namespace scourwell {

namespace {

using bytewise::IsAlnum;
using bytewise::IsDigit;
using bytewise::IsHtmlSpace;
using charclass::allIn;
using charclass::allOf;
using charclass::asciiSet;
using charclass::beyondASCII;
using charclass::isOneOfFolded;

// The length test comes first, so the substring holds exactly n bytes and a short value gives
// false instead of an out-of-range substr. Callers rely on this: a true answer proves that the
// first pos + n bytes exist.
bool digitsAt(std::string_view s, std::size_t pos, std::size_t n) {
  return s.size() >= pos + n && allOf(s.substr(pos, n), IsDigit);
}

bool matchCellAlign(std::string_view v) {
  return isOneOfFolded(v, {"center", "justify", "left", "right", "char"});
}

bool matchCellVerticalAlign(std::string_view v) {
  return isOneOfFolded(v, {"baseline", "bottom", "middle", "top"});
}

bool matchDirection(std::string_view v) {
  return isOneOfFolded(v, {"rtl", "ltr"});
}

bool matchImageAlign(std::string_view v) {
  return isOneOfFolded(v, {"left", "right", "top", "texttop", "middle", "absmiddle", "baseline",
                           "bottom", "absbottom"});
}

bool matchInteger(std::string_view v) {
  return !v.empty() && allOf(v, IsDigit);
}

// Z?([\+-][0-9]{2}:[0-9]{2})?$
bool isoZoneEnd(std::string_view r) {
  // "Z" and the offset are both optional and may appear together, so "Z+01:00" passes as well as
  // "", "Z" and "+01:00".
  if (!r.empty() && r[0] == 'Z') r.remove_prefix(1);
  if (r.empty()) return true;
  // Demanding exactly six bytes ties the offset to the end of the value and makes the reads at
  // r[0] and r[3] valid.
  return r.size() == 6 && (r[0] == '+' || r[0] == '-') && digitsAt(r, 1, 2) && r[3] == ':' &&
         digitsAt(r, 4, 2);
}

// (:[0-9]{2}){1,2}(.[0-9]{1,6})? then the zone. The pattern is ambiguous (the fraction's "."
// can be ":" or a digit), so every split is tried; there are at most fourteen. The "." takes
// one character, which may be several bytes.
bool isoTimeEnd(std::string_view r) {
  // ":30:15" already passes with one group: rest is then ":15", its ":" is taken as the fraction's
  // "." and "15" as its digits at k = 2.
  for (std::size_t groups = 1; groups <= 2; ++groups) {
    const std::size_t at = 3 * (groups - 1);
    // A missing second group ends the search, because by then the splits with one group have all
    // failed.
    if (r.size() < at + 3 || r[at] != ':' || !digitsAt(r, at + 1, 2)) return false;
    const std::string_view rest = r.substr(at + 3);
    if (isoZoneEnd(rest)) return true;
    const std::size_t dot = charclass::dotLength(rest);
    if (dot == 0) continue;
    // digitsAt tests all k digits afresh, so the loop stops at the first length that meets a
    // non-digit or the end; longer ones would fail too.
    for (std::size_t k = 1; k <= 6 && digitsAt(rest, dot, k); ++k) {
      if (isoZoneEnd(rest.substr(dot + k))) return true;
    }
  }
  return false;
}

bool matchISO8601(std::string_view v) {
  if (!digitsAt(v, 0, 4)) return false;
  v.remove_prefix(4);
  // The value may end after the year, month or day. Only the shape is checked, so "2024-99-99"
  // passes. In "2024-05-06T07:30Z" the two rounds take "-05" and "-06" and leave "T07:30Z".
  for (int part = 0; part < 2; ++part) {  // -MM, then -DD
    if (v.empty()) return true;
    if (v[0] != '-' || !digitsAt(v, 1, 2)) return false;
    v.remove_prefix(3);
  }
  if (v.empty()) return true;
  // An hour needs minutes: "T07" leaves an empty remainder, which isoTimeEnd turns down, while
  // "T07:30Z" leaves ":30Z", which it accepts.
  if ((v[0] != ' ' && v[0] != 'T') || !digitsAt(v, 1, 2)) return false;
  return isoTimeEnd(v.substr(3));
}

bool matchListType(std::string_view v) {
  // The pattern spells out both "a|A" and "i|I"; comparing without regard to case lets one entry
  // stand for each pair.
  return isOneOfFolded(v, {"circle", "disc", "square", "a", "i", "1"});
}

// [\s\p{L}\p{N}_-]
constexpr asciiSet kTokenBytes([](char c) {
  return IsHtmlSpace(c) || IsAlnum(c) || c == '_' || c == '-';
});

bool matchSpaceSeparatedTokens(std::string_view v) {
  // The pattern's "+" needs at least one character, hence the separate test for an empty value.
  // White space alone is enough to match.
  return !v.empty() && allIn(v, kTokenBytes, beyondASCII::lettersAndNumbers);
}

// [-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?: at least one digit, and a full stop needs a digit
// after it.
bool matchNumber(std::string_view v) {
  std::size_t i = 0;
  // Moves i past a run of digits and returns its length, so that the code below can tell an absent
  // run from a present one.
  const auto skipDigits = [&] {
    const std::size_t from = i;
    while (i < v.size() && IsDigit(v[i]))
      ++i;
    return i - from;
  };
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  const std::size_t whole = skipDigits();
  // The digits before a full stop may be missing, those after it may not: ".5" passes and "5."
  // fails. Without a full stop the first run must hold a digit.
  if (i < v.size() && v[i] == '.') {
    ++i;
    if (skipDigits() == 0) return false;
  } else if (whole == 0) {
    return false;
  }
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    if (skipDigits() == 0) return false;
  }
  // Anything left over fails the value: "12px" stops with i at 2 of 4. "-1.5e3" ends with i at 6,
  // its full length.
  return i == v.size();
}

bool matchNumberOrPercent(std::string_view v) {
  // At most one "%" is removed. "%" alone then becomes empty and "50%%" becomes "50%", and
  // matchInteger refuses both.
  if (!v.empty() && v.back() == '%') v.remove_suffix(1);
  return matchInteger(v);
}

// [\p{L}\p{N}\s\-_',\[\]!\./\\\(\)]
constexpr asciiSet kParagraphBytes([](char c) {
  // The view made from the literal leaves out its terminating NUL, so a NUL byte in a value is not
  // found here.
  return IsAlnum(c) || IsHtmlSpace(c) ||
         std::string_view("-_',[]!./\\()").find(c) != std::string_view::npos;
});

bool matchParagraph(std::string_view v) {
  // Unlike the token matcher this has no test for an empty value, because the pattern's "*"
  // accepts one.
  return allIn(v, kParagraphBytes, beyondASCII::lettersAndNumbers);
}

}  // namespace

// constinit makes each of these a compile-time constant, so they are ready before any dynamic
// initialisation runs. The text and the matcher beside it state the same rule twice and must
// change together.
constinit const Pattern CellAlign(R"((?i)^(center|justify|left|right|char)$)", matchCellAlign);
constinit const Pattern CellVerticalAlign(R"((?i)^(baseline|bottom|middle|top)$)",
                                          matchCellVerticalAlign);
constinit const Pattern Direction(R"((?i)^(rtl|ltr)$)", matchDirection);
constinit const Pattern ImageAlign(
    R"((?i)^(left|right|top|texttop|middle|absmiddle|baseline|bottom|absbottom)$)",
    matchImageAlign);
constinit const Pattern Integer(R"(^[0-9]+$)", matchInteger);
constinit const Pattern ISO8601(
    R"(^[0-9]{4}(-[0-9]{2}(-[0-9]{2}([ T][0-9]{2}(:[0-9]{2}){1,2}(.[0-9]{1,6})?Z?([\+-][0-9]{2}:[0-9]{2})?)?)?)?$)",
    matchISO8601);
constinit const Pattern ListType(R"((?i)^(circle|disc|square|a|A|i|I|1)$)", matchListType);
constinit const Pattern SpaceSeparatedTokens(R"(^([\s\p{L}\p{N}_-]+)$)", matchSpaceSeparatedTokens);
constinit const Pattern Number(R"(^[-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?$)", matchNumber);
constinit const Pattern NumberOrPercent(R"(^[0-9]+[%]?$)", matchNumberOrPercent);
constinit const Pattern Paragraph(R"(^[\p{L}\p{N}\s\-_',\[\]!\./\\\(\)]*$)", matchParagraph);

}  // namespace scourwell
