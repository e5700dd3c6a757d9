// The rewriting of the spans the tokenizer delivers: line ends, NUL, character references and
// ASCII case. A span that needs none of it is not copied.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "bytewise/ascii.h"

namespace htmltok::detail {

enum class Rule {
  Data,       // text in the data state: references (text rules) and line ends; NUL stays
  RcData,     // textarea and title: references (text rules), line ends, NUL to U+FFFD
  Raw,        // other raw text, comments: line ends, NUL to U+FFFD
  AttrValue,  // references (attribute rules), line ends, NUL to U+FFFD
  Name,       // tag names, attribute keys, doctype names: A-Z lower-cased, NUL to U+FFFD
};

// Which bytes a rule rewrites: line ends under every rule but Name, A-Z under Name, NUL under
// every rule but Data, and "&" (a character reference) under the rules that decode.
using ByteSet = std::array<bool, 256>;

constexpr bool Decodes(Rule r) {
  return r == Rule::Data || r == Rule::RcData || r == Rule::AttrValue;
}

constexpr ByteSet BytesRewrittenBy(Rule r) {
  ByteSet s{};
  if (r == Rule::Name) {
    for (int c = 0; c < 256; ++c)
      s[c] = bytewise::IsUpper(static_cast<char>(c));
  } else {
    s['\r'] = true;
  }
  if (r != Rule::Data) s[0] = true;
  if (Decodes(r)) s['&'] = true;
  return s;
}

inline constexpr std::array<ByteSet, 5> kRewrittenBytes = {
    BytesRewrittenBy(Rule::Data), BytesRewrittenBy(Rule::RcData), BytesRewrittenBy(Rule::Raw),
    BytesRewrittenBy(Rule::AttrValue), BytesRewrittenBy(Rule::Name)};

// Whether `rule` rewrites the byte `c`.
constexpr bool Rewrites(Rule rule, char c) {
  return kRewrittenBytes[static_cast<int>(rule)][static_cast<unsigned char>(c)];
}

// False when `span` needs no rewriting under `rule`. Otherwise replaces the content of `out` by
// the rewritten span and returns true.
bool Rewrite(std::string_view span, Rule rule, std::string& out);

// `span` itself, or its rewriting in `out`.
inline std::string_view Rewritten(std::string_view span, Rule rule, std::string& out) {
  return Rewrite(span, rule, out) ? std::string_view(out) : span;
}

// Whether `s` starts with `lower` (lower-case ASCII) when A-Z in `s` are folded.
inline bool StartsWithFolded(std::string_view s, std::string_view lower) {
  if (s.size() < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i)
    if (bytewise::ToLower(s[i]) != lower[i]) return false;
  return true;
}

}  // namespace htmltok::detail
