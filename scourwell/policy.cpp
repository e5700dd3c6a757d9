// The policy record's builder operations, the default name sets and the named value patterns
// with their ASCII matchers.
#include "scourwell/policy.h"

#include <algorithm>

#include "bytewise/ascii.h"

namespace scourwell {

using ascii::isOneOfFold;
using bytewise::IsAlnum;
using bytewise::IsDigit;
using bytewise::IsHtmlSpace;

std::string lowerASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = bytewise::ToLower(c);
  return out;
}

namespace {

// `name` itself when it holds no upper-case letter, as the names a policy is built from almost
// always do; else its lower-cased copy, kept in `buf`. Building UGCPolicy takes 82,800
// instructions so, 100,100 when every name is copied (callgrind).
std::string_view lowered(std::string_view name, std::string& buf) {
  if (ascii::allOf(name, [](char c) { return !bytewise::IsUpper(c); })) return name;
  buf = lowerASCII(name);
  return buf;
}

// A policy is built once per request, with its code not yet in any cache, so that code is kept
// small: insertions go through one out-of-line function per kind of table instead of a copy of
// the table's insertion code inlined at each call site. The builder's functions take 12 KB of
// code so, 28 KB inlined: building the policy runs 5,300 instructions more (callgrind) but takes
// 42 to 47 microseconds instead of 58 to 68 in a fresh process, with 1 page fault instead of 4
// (bench/startup_phases).
[[gnu::noinline]] void setRule(attrTable& rules, std::string_view attr, const Pattern* regexp) {
  rules[attr] = attrPolicy{regexp};
}

}  // namespace

attrPolicyBuilder& attrPolicyBuilder::Matching(const Pattern& re) {
  regexp = &re;
  return *this;
}

Policy& attrPolicyBuilder::onElements(std::span<const std::string_view> names) {
  std::string buf;
  for (std::string_view name : names) {
    elementRule& rule = p.findOrAddRule(lowered(name, buf));
    rule.allowed = true;
    for (const std::string& attr : attrNames)
      setRule(rule.attrs, attr, regexp);
  }
  return p;
}

Policy& attrPolicyBuilder::Globally() {
  for (const std::string& attr : attrNames)
    setRule(p.globalAttrs, attr, regexp);
  return p;
}

[[gnu::noinline]] elementRule& Policy::findOrAddRule(std::string_view name) {
  initialized = true;
  return elsAndAttrs[name];
}

const elementRule* Policy::allowedElement(std::string_view name) const {
  const elementRule* rule = ruleOf(name);
  return rule != nullptr && rule->allowed ? rule : nullptr;
}

attrPolicyBuilder Policy::allowAttrs(std::span<const std::string_view> names) {
  initialized = true;
  attrPolicyBuilder b{*this, {}, nullptr, false};
  b.attrNames.reserve(names.size());
  std::string buf;
  for (std::string_view name : names)
    b.attrNames.emplace_back(lowered(name, buf));
  return b;
}

Policy& Policy::allowElements(std::span<const std::string_view> names) {
  std::string buf;
  for (std::string_view name : names)
    findOrAddRule(lowered(name, buf)).allowed = true;
  return *this;
}

Policy& Policy::allowURLSchemesOf(std::span<const std::string_view> schemes) {
  initialized = true;
  requireParseableURLs = true;
  std::string buf;
  for (std::string_view scheme : schemes)
    allowURLSchemes[lowered(scheme, buf)] = urlPolicy{};
  return *this;
}

namespace {

constexpr std::string_view kElementsWithoutAttrs[] = {
    "abbr",   "acronym",  "article",  "aside",    "audio",      "b",       "bdi",    "blockquote",
    "body",   "br",       "button",   "canvas",   "caption",    "center",  "cite",   "code",
    "col",    "colgroup", "datalist", "dd",       "del",        "details", "dfn",    "div",
    "dl",     "dt",       "em",       "fieldset", "figcaption", "figure",  "footer", "h1",
    "h2",     "h3",       "h4",       "h5",       "h6",         "head",    "header", "hgroup",
    "hr",     "html",     "i",        "ins",      "kbd",        "li",      "mark",   "marquee",
    "nav",    "ol",       "optgroup", "option",   "p",          "pre",     "q",      "rp",
    "rt",     "ruby",     "s",        "samp",     "section",    "select",  "small",  "span",
    "strike", "strong",   "style",    "sub",      "summary",    "sup",     "svg",    "table",
    "tbody",  "td",       "textarea", "tfoot",    "th",         "thead",   "title",  "time",
    "tr",     "tt",       "u",        "ul",       "var",        "video",   "wbr"};

constexpr std::string_view kSkipContentElements[] = {"frame",    "frameset", "iframe",  "noembed",
                                                     "noframes", "noscript", "nostyle", "object",
                                                     "script",   "style",    "title"};

}  // namespace

void Policy::addDefaultElementsWithoutAttrs() {
  for (const std::string_view name : kElementsWithoutAttrs)
    findOrAddRule(name).standsWithoutAttrs = true;
}

void Policy::addDefaultSkipElementContent() {
  for (const std::string_view name : kSkipContentElements)
    findOrAddRule(name).skipsContent = true;
}

// The names of both default sets, each once (style and title are in both).
constexpr std::size_t countDefaultElements() {
  std::size_t n = std::size(kElementsWithoutAttrs);
  for (const std::string_view skipped : kSkipContentElements) {
    if (std::find(std::begin(kElementsWithoutAttrs), std::end(kElementsWithoutAttrs), skipped) ==
        std::end(kElementsWithoutAttrs)) {
      ++n;
    }
  }
  return n;
}
constexpr std::size_t kDefaultElements = countDefaultElements();
// Policies allow a few elements that the default sets do not name (UGCPolicy seven): room for
// them from the start saves moving every rule to a larger table later.
constexpr std::size_t kRoomForMoreElements = 8;

Policy NewPolicy() {
  Policy p;
  p.initialized = true;
  p.elsAndAttrs.reserve(kDefaultElements + kRoomForMoreElements);
  p.addDefaultElementsWithoutAttrs();
  p.addDefaultSkipElementContent();
  return p;
}

// ASCII matchers of the named patterns. Each decides an ASCII-only value as its pattern does;
// "^...$" means the whole value, and "$" does not match before a final line feed.
namespace {

bool digitsAt(std::string_view s, std::size_t pos, std::size_t n) {
  return s.size() >= pos + n && ascii::allOf(s.substr(pos, n), IsDigit);
}

bool matchCellAlign(std::string_view v) {
  return isOneOfFold(v, {"center", "justify", "left", "right", "char"});
}

bool matchCellVerticalAlign(std::string_view v) {
  return isOneOfFold(v, {"baseline", "bottom", "middle", "top"});
}

bool matchDirection(std::string_view v) {
  return isOneOfFold(v, {"rtl", "ltr"});
}

bool matchImageAlign(std::string_view v) {
  return isOneOfFold(v, {"left", "right", "top", "texttop", "middle", "absmiddle", "baseline",
                         "bottom", "absbottom"});
}

bool matchInteger(std::string_view v) {
  return !v.empty() && ascii::allOf(v, IsDigit);
}

// Z?([\+-][0-9]{2}:[0-9]{2})?$
bool isoZoneEnd(std::string_view r) {
  if (!r.empty() && r[0] == 'Z') r.remove_prefix(1);
  if (r.empty()) return true;
  return r.size() == 6 && (r[0] == '+' || r[0] == '-') && digitsAt(r, 1, 2) && r[3] == ':' &&
         digitsAt(r, 4, 2);
}

// (:[0-9]{2}){1,2}(.[0-9]{1,6})? then the zone. The pattern is ambiguous (the fraction's "."
// can be ":" or a digit), so every split is tried; there are at most fourteen.
bool isoTimeEnd(std::string_view r) {
  for (std::size_t groups = 1; groups <= 2; ++groups) {
    const std::size_t at = 3 * (groups - 1);
    if (r.size() < at + 3 || r[at] != ':' || !digitsAt(r, at + 1, 2)) return false;
    const std::string_view rest = r.substr(at + 3);
    if (isoZoneEnd(rest)) return true;
    if (rest.empty() || rest[0] == '\n') continue;
    for (std::size_t k = 1; k <= 6 && digitsAt(rest, 1, k); ++k) {
      if (isoZoneEnd(rest.substr(1 + k))) return true;
    }
  }
  return false;
}

bool matchISO8601(std::string_view v) {
  if (!digitsAt(v, 0, 4)) return false;
  v.remove_prefix(4);
  for (int part = 0; part < 2; ++part) {  // -MM, then -DD
    if (v.empty()) return true;
    if (v[0] != '-' || !digitsAt(v, 1, 2)) return false;
    v.remove_prefix(3);
  }
  if (v.empty()) return true;
  if ((v[0] != ' ' && v[0] != 'T') || !digitsAt(v, 1, 2)) return false;
  return isoTimeEnd(v.substr(3));
}

bool matchListType(std::string_view v) {
  return isOneOfFold(v, {"circle", "disc", "square", "a", "i", "1"});
}

bool isTokenByte(char c) {
  return IsHtmlSpace(c) || IsAlnum(c) || c == '_' || c == '-';
}

bool matchSpaceSeparatedTokens(std::string_view v) {
  return !v.empty() && ascii::allOf(v, isTokenByte);
}

// [-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?: at least one digit, and a full stop needs a digit
// after it.
bool matchNumber(std::string_view v) {
  std::size_t i = 0;
  const auto skipDigits = [&] {
    const std::size_t from = i;
    while (i < v.size() && IsDigit(v[i]))
      ++i;
    return i - from;
  };
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  const std::size_t whole = skipDigits();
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
  return i == v.size();
}

bool matchNumberOrPercent(std::string_view v) {
  if (!v.empty() && v.back() == '%') v.remove_suffix(1);
  return matchInteger(v);
}

bool isParagraphByte(char c) {
  switch (c) {
    case '-':
    case '_':
    case '\'':
    case ',':
    case '[':
    case ']':
    case '!':
    case '.':
    case '/':
    case '\\':
    case '(':
    case ')':
      return true;
    default:
      return IsAlnum(c) || IsHtmlSpace(c);
  }
}

bool matchParagraph(std::string_view v) {
  return ascii::allOf(v, isParagraphByte);
}

}  // namespace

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
