// Start and end tags: the standard's tag states from the tag name to the closing ">", folded
// into loops. The states that only report parse errors collapse into their neighbours; what is
// left decides where names and values begin and end.
//
// Names and values that need no rewriting are views of the input; the others are rewritten
// into the tag's arena. End tags are read the same way so that they end in the same place, but
// their attributes are neither rewritten nor kept.
#include <algorithm>
#include <array>
#include <cstring>

#include "htmltok/rawtext.h"
#include "htmltok/rewrite.h"
#include "htmltok/tokenizer.h"

namespace htmltok {

using bytewise::IsHtmlSpace;
using detail::Rule;

namespace {

// Byte classes of names: white space, "/" and ">" end tag names and attribute keys, "=" ends a
// key too, and a name with an upper-case letter or NUL needs rewriting. One table lookup per
// byte finds the end of a name and whether it can be delivered as it is.
enum : unsigned char { kEndsName = 1, kEndsKey = 2, kRewrite = 4 };

constexpr std::array<unsigned char, 256> kNameBytes = [] {
  std::array<unsigned char, 256> t{};
  for (const char c : {' ', '\n', '\t', '\f', '\r', '/', '>'})
    t[static_cast<unsigned char>(c)] = kEndsName | kEndsKey;
  t['='] = kEndsKey;
  for (int c = 0; c < 256; ++c) {
    if (detail::Rewrites(Rule::Name, static_cast<char>(c))) t[c] |= kRewrite;
  }
  return t;
}();

unsigned char classOf(char c) {
  return kNameBytes[static_cast<unsigned char>(c)];
}

// A name read up to a byte of class `end`: where it ends, and the classes seen on the way.
struct scannedName {
  std::size_t end;
  unsigned char seen;
};

scannedName scanName(std::string_view s, std::size_t i, unsigned char end) {
  unsigned char seen = 0;
  for (; i < s.size(); ++i) {
    const unsigned char c = classOf(s[i]);
    if ((c & end) != 0) break;
    seen |= c;
  }
  return {i, seen};
}

}  // namespace

// Ends the tag named `name` at the ">" at `gt`.
const Token& Tokenizer::tagEnd(std::string_view name, std::size_t gt, bool isEnd) {
  pos_ = gt + 1;
  token_.Data = name;
  if (isEnd) {
    token_.Type = TokenType::EndTag;
    return token_;
  }
  token_.Type = input_[gt - 1] == '/' ? TokenType::SelfClosingTag : TokenType::StartTag;
  raw_ = detail::FindRawElement(name);
  return token_;
}

const Token& Tokenizer::tag(bool isEnd) {
  const std::size_t nameStart = pos_ + (isEnd ? 2 : 1);
  const scannedName scanned = scanName(input_, nameStart, kEndsName);
  const std::size_t i = scanned.end;
  // Most tags are a name that needs no rewriting and ">"; they are read without a call, and
  // leave nothing to clear. Sanitising the HTML of 3.8 MB of documents takes 99.2 million
  // instructions so, 108.0 million when every tag goes through fullTag (callgrind).
  if (i < input_.size() && input_[i] == '>' && (scanned.seen & kRewrite) == 0) {
    return tagEnd(std::string_view(input_.data() + nameStart, i - nameStart), i, isEnd);
  }
  return fullTag(nameStart, scanned.end, (scanned.seen & kRewrite) != 0, isEnd);
}

const Token& Tokenizer::fullTag(std::size_t nameStart, std::size_t i, bool rewrite, bool isEnd) {
  tagLeftFields_ = true;
  const std::size_t n = input_.size();
  if (i == n) return endOfInput();
  std::string_view name = input_.substr(nameStart, i - nameStart);
  if (rewrite && detail::Rewrite(name, Rule::Name, field_)) name = fields_.Store(field_);

  // The before-attribute-name state. A "/" leads through the self-closing state back here
  // whatever follows it; whether the tag closes self-closing is read off the byte before ">".
  while (input_[i] != '>') {
    while (i < n && (IsHtmlSpace(input_[i]) || input_[i] == '/'))
      ++i;
    if (i == n) return endOfInput();
    if (input_[i] == '>') break;
    i = attribute(i, !isEnd);
    if (i == n) return endOfInput();
  }
  return tagEnd(name, i, isEnd);
}

// One attribute from its first byte at `i`, which belongs to the key whatever it is ("="
// included). Gives the offset of the byte after the attribute, or the input's size when the
// input ends in the tag.
std::size_t Tokenizer::attribute(std::size_t i, bool keep) {
  const std::size_t n = input_.size();
  const std::size_t keyStart = i;
  // The first byte belongs to the key whatever it is.
  const unsigned char first = classOf(input_[i]);
  const scannedName scanned = scanName(input_, i + 1, kEndsKey);
  const std::size_t keyEnd = scanned.end;
  i = keyEnd;
  while (i < n && IsHtmlSpace(input_[i]))
    ++i;
  if (i == n) return n;
  std::string_view val;
  if (input_[i] == '=') {
    i = attributeValue(i + 1, val, keep);
    if (i == n) return n;
  }
  if (!keep) return i;
  std::string_view key = input_.substr(keyStart, keyEnd - keyStart);
  if (((first | scanned.seen) & kRewrite) != 0 && detail::Rewrite(key, Rule::Name, field_)) {
    key = fields_.Store(field_);
  }
  if (token_.Attr.size() == token_.Attr.capacity()) [[unlikely]]
    growAttributes(i);
  token_.Attr.push_back({key, val});
  return i;
}

void Tokenizer::growAttributes(std::size_t i) {
  const std::size_t held = token_.Attr.size();
  // Doubling would hold the old records and their copy at once, twice what a tag of very many
  // attributes ends with; once a tag holds a few thousand, the rest of it is read ahead to make
  // room for all of them in one step (an eighth more at least, so that reading ahead could
  // never be repeated often enough to cost more than linear time).
  if (held < kCountAheadFrom) {
    token_.Attr.reserve(std::max<std::size_t>(2 * held, 1));
  } else {
    token_.Attr.reserve(held + std::max(1 + attributesAhead(i), held / 8));
  }
}

std::size_t Tokenizer::attributesAhead(std::size_t i) {
  const std::size_t n = input_.size();
  std::size_t count = 0;
  // The loop of fullTag, keeping nothing.
  while (i < n && input_[i] != '>') {
    while (i < n && (IsHtmlSpace(input_[i]) || input_[i] == '/'))
      ++i;
    if (i == n || input_[i] == '>') break;
    i = attribute(i, false);
    ++count;
  }
  return count;
}

// The value after "=" from `i`: quoted, unquoted, or missing when ">" comes first. Gives the
// offset after it, or the input's size when the input ends in the value.
std::size_t Tokenizer::attributeValue(std::size_t i, std::string_view& val, bool keep) {
  const std::size_t n = input_.size();
  while (i < n && IsHtmlSpace(input_[i]))
    ++i;
  if (i == n) return n;
  std::string_view span;
  const char q = input_[i];
  if (q == '"' || q == '\'') {
    const void* close = std::memchr(input_.data() + i + 1, q, n - i - 1);
    if (close == nullptr) return n;
    const std::size_t end =
        static_cast<std::size_t>(static_cast<const char*>(close) - input_.data());
    span = input_.substr(i + 1, end - i - 1);
    i = end + 1;
  } else if (q != '>') {
    const std::size_t start = i;
    while (i < n && !IsHtmlSpace(input_[i]) && input_[i] != '>')
      ++i;
    if (i == n) return n;
    span = input_.substr(start, i - start);
  }
  val = span;
  if (keep && detail::Rewrite(span, Rule::AttrValue, field_)) val = fields_.Store(field_);
  return i;
}

}  // namespace htmltok
