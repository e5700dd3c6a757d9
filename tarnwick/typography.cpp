// Typographic substitution of text: straight quotes, dashes, ellipses, (c), (r), (tm) and a
// few fractions become the characters a typesetter would use, written as UTF-8.
#include <array>
#include <string>
#include <string_view>

#include "bytewise/ascii.h"
#include "tarnwick/html.h"

namespace tarnwick {

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// Whether a quote after `before` opens: at a block's start, after white space, after an opening
// bracket or a dash, and after another quote that opens.
bool opensAfter(char before) {
  return bytewise::IsCSpace(before) ||
         std::string_view("([{<-\"'").find(before) != std::string_view::npos;
}

struct Substitution {
  std::size_t length = 0;  // bytes of the text replaced; 0: none
  std::string_view with;
};

Substitution symbol(std::string_view t) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kSymbols = {{
      {"(c)", "\xC2\xA9"},
      {"(r)", "\xC2\xAE"},
      {"(tm)", "\xE2\x84\xA2"},
  }};
  for (const auto& [from, to] : kSymbols) {
    if (t.size() < from.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < from.size() && same; ++k)
      same = bytewise::ToLower(t[k]) == from[k];
    if (same) return {from.size(), to};
  }
  return {};
}

Substitution ellipsis(std::string_view t) {
  if (t.starts_with("...")) return {3, "\xE2\x80\xA6"};
  if (t.starts_with(". . .")) return {5, "\xE2\x80\xA6"};
  return {};
}

Substitution fraction(std::string_view t, char before) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kFractions = {{
      {"1/2", "\xC2\xBD"},
      {"1/4", "\xC2\xBC"},
      {"3/4", "\xC2\xBE"},
  }};
  if (bytewise::IsAlnum(before) || before == '/') return {};
  for (const auto& [from, to] : kFractions) {
    if (!t.starts_with(from)) continue;
    const char after = t.size() > 3 ? t[3] : ' ';
    if (!bytewise::IsAlnum(after) && after != '/') return {3, to};
  }
  return {};
}

// A run of hyphens: with LaTeX dashes "--" is an en dash and "---" an em dash; otherwise "--"
// and "---" are em dashes and a lone hyphen between spaces an en dash.
Substitution dash(std::string_view t, char before, bool latex) {
  std::size_t n = 0;
  while (n < t.size() && t[n] == '-')
    ++n;
  constexpr std::string_view kEn = "\xE2\x80\x93", kEm = "\xE2\x80\x94";
  if (latex) {
    if (n == 2) return {2, kEn};
    if (n == 3) return {3, kEm};
  } else {
    if (n == 2 || n == 3) return {n, kEm};
    if (n == 1 && before == ' ' && t.size() > 1 && t[1] == ' ') return {1, kEn};
  }
  return {n, t.substr(0, n)};  // a longer run stays as it is, and is passed over whole
}

}  // namespace

SPRenderer NewSmartypantsRenderer(HTMLFlags flags) {
  return SPRenderer{flags};
}

void SPRenderer::Process(std::string& out, std::string_view text, char before) const {
  const bool dashes = (flags & (HTMLTypoDashes | HTMLTypoLatexDashes)) != 0;
  const bool latex = (flags & HTMLTypoLatexDashes) != 0;
  const bool angled = (flags & HTMLTypoAngledQuotes) != 0;
  const bool spaced = (flags & HTMLTypoSpacedQuotes) != 0;
  const bool fractions = (flags & HTMLTypoFractions) != 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const char prev = i > 0 ? text[i - 1] : before;
    const std::string_view t = text.substr(i);
    Substitution s;
    if (c == '"') {
      const bool opens = opensAfter(prev);
      out.append(opens ? (angled ? "\xC2\xAB" : "\xE2\x80\x9C") : (spaced ? kNoBreakSpace : ""));
      out.append(opens ? (spaced ? kNoBreakSpace : "") : (angled ? "\xC2\xBB" : "\xE2\x80\x9D"));
      s.length = 1;
    } else if (c == '\'') {
      s = {1, opensAfter(prev) ? "\xE2\x80\x98" : "\xE2\x80\x99"};
    } else if (c == '-' && dashes) {
      s = dash(t, prev, latex);
    } else if (c == '.') {
      s = ellipsis(t);
    } else if (c == '(') {
      s = symbol(t);
    } else if (fractions && (c == '1' || c == '3')) {
      s = fraction(t, prev);
    }
    if (s.length == 0) {
      out.push_back(c);
      ++i;
      continue;
    }
    out.append(s.with);
    i += s.length;
  }
}

}  // namespace tarnwick
