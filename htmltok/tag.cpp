// Start and end tags: the standard's tag states from the tag name to the closing ">", folded
// into loops. The states that only report parse errors collapse into their neighbours; what is
// left decides where names and values begin and end.
//
// Names and values that need no rewriting are views of the input; the others are rewritten
// into the tag's arena. End tags are read the same way so that they end in the same place, but
// their attributes are neither rewritten nor kept.
#include <cstring>

#include "htmltok/rewrite.h"
#include "htmltok/tokenizer.h"

namespace htmltok {

using detail::IsSpace;
using detail::Rule;

namespace {

// White space, "/" and ">" end tag names and attribute keys.
bool endsName(char c) {
  return IsSpace(c) || c == '/' || c == '>';
}

}  // namespace

const Token& Tokenizer::tag(bool isEnd) {
  const std::size_t n = input_.size();
  const std::size_t nameStart = pos_ + (isEnd ? 2 : 1);
  std::size_t i = nameStart;
  while (i < n && !endsName(input_[i]))
    ++i;
  if (i == n) return end();
  std::string_view name = input_.substr(nameStart, i - nameStart);
  if (detail::Rewrite(name, Rule::Name, field_)) name = fields_.Store(field_);

  // The before-attribute-name state. A "/" leads through the self-closing state back here
  // whatever follows it; whether the tag closes self-closing is read off the byte before ">".
  for (;;) {
    while (i < n && (IsSpace(input_[i]) || input_[i] == '/'))
      ++i;
    if (i == n) return end();
    if (input_[i] == '>') break;
    if (!attribute(i, !isEnd)) return end();
  }

  pos_ = i + 1;
  token_.Data = name;
  if (isEnd) {
    token_.Type = TokenType::EndTag;
    token_.Attr.clear();
    return token_;
  }
  token_.Type = input_[i - 1] == '/' ? TokenType::SelfClosingTag : TokenType::StartTag;
  raw_ = detail::FindRawElement(name);
  return token_;
}

// One attribute from its first byte, which belongs to the key whatever it is ("=" included).
// Leaves `i` on the byte after the attribute.
bool Tokenizer::attribute(std::size_t& i, bool keep) {
  const std::size_t n = input_.size();
  const std::size_t keyStart = i++;
  while (i < n && !endsName(input_[i]) && input_[i] != '=')
    ++i;
  const std::size_t keyEnd = i;
  while (i < n && IsSpace(input_[i]))
    ++i;
  if (i == n) return false;
  std::string_view val;
  if (input_[i] == '=' && !attributeValue(++i, val, keep)) return false;
  if (!keep) return true;
  std::string_view key = input_.substr(keyStart, keyEnd - keyStart);
  if (detail::Rewrite(key, Rule::Name, field_)) key = fields_.Store(field_);
  token_.Attr.push_back({key, val});
  return true;
}

// The value after "=": quoted, unquoted, or missing when ">" comes first.
bool Tokenizer::attributeValue(std::size_t& i, std::string_view& val, bool keep) {
  const std::size_t n = input_.size();
  while (i < n && IsSpace(input_[i]))
    ++i;
  if (i == n) return false;
  std::string_view span;
  const char q = input_[i];
  if (q == '"' || q == '\'') {
    const void* close = std::memchr(input_.data() + i + 1, q, n - i - 1);
    if (close == nullptr) return false;
    const std::size_t end =
        static_cast<std::size_t>(static_cast<const char*>(close) - input_.data());
    span = input_.substr(i + 1, end - i - 1);
    i = end + 1;
  } else if (q != '>') {
    const std::size_t start = i;
    while (i < n && !IsSpace(input_[i]) && input_[i] != '>')
      ++i;
    if (i == n) return false;
    span = input_.substr(start, i - start);
  }
  val = span;
  if (keep && detail::Rewrite(span, Rule::AttrValue, field_)) val = fields_.Store(field_);
  return true;
}

}  // namespace htmltok
