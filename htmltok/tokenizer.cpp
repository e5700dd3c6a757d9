// The token loop: text in the data state, raw text, and the markup that starts with "<!", "<?"
// and "</". Tags are read in tag.cpp.
//
// Every construct is read forward from where the last token ended, and one that runs into the
// end of the input consumes it, so no byte is looked at more than a few times (a scan for the
// construct's end, then one for bytes to rewrite) however the input is built.
#include <cstring>

#include "htmltok/rawtext.h"
#include "htmltok/rewrite.h"
#include "htmltok/tokenizer.h"

namespace htmltok {

using bytewise::IsAlpha;
// The standard's white space, read before line ends are normalised: a carriage return counts
// too, because it becomes a line feed.
using bytewise::IsHtmlSpace;
using detail::Rewritten;
using detail::Rule;

namespace {

constexpr std::string_view kDoctype = "doctype";
constexpr std::size_t kKeptAttrCapacity = 1024;

std::size_t find(std::string_view s, char c, std::size_t from) {
  if (from >= s.size()) return s.size();
  const void* p = std::memchr(s.data() + from, c, s.size() - from);
  return p == nullptr ? s.size() : static_cast<std::size_t>(static_cast<const char*>(p) - s.data());
}

// Whether the "<" at s[at] starts markup rather than text: it needs an ASCII letter, "!", "?",
// or "/" and one more byte after it ("</" at the very end is text).
bool startsMarkup(std::string_view s, std::size_t at) {
  if (at + 1 >= s.size()) return false;
  const char c = s[at + 1];
  return IsAlpha(c) || c == '!' || c == '?' || (c == '/' && at + 2 < s.size());
}

// The end of a comment body that starts at `from`: the offset of the first "-->" or "--!>",
// and the offset just past it; both s.size() when the comment runs to the end.
struct CommentEnd {
  std::size_t body;
  std::size_t next;
};

CommentEnd findCommentEnd(std::string_view s, std::size_t from) {
  for (std::size_t i = find(s, '-', from); i < s.size(); i = find(s, '-', i + 1)) {
    if (i + 2 >= s.size() || s[i + 1] != '-') continue;
    if (s[i + 2] == '>') return {i, i + 3};
    if (s[i + 2] == '!' && i + 3 < s.size() && s[i + 3] == '>') return {i, i + 4};
  }
  return {s.size(), s.size()};
}

// An unterminated comment ends with the input, less the start of a closing it had begun.
std::string_view withoutPartialClose(std::string_view body) {
  if (body.ends_with("--!")) return body.substr(0, body.size() - 3);
  if (body.ends_with("--")) return body.substr(0, body.size() - 2);
  if (body.ends_with("-")) return body.substr(0, body.size() - 1);
  return body;
}

}  // namespace

Tokenizer::Tokenizer(std::string_view input) : input_(input) {}

const Token& Tokenizer::Next() {
  if (done_) return token_;
  // Most tokens leave nothing to clear.
  if (tagLeftFields_) clearTag();
  if (raw_.kind != detail::RawKind::None) return rawText();
  if (pos_ == input_.size()) return endOfInput();
  if (input_[pos_] == '<' && startsMarkup(input_, pos_)) return markup();
  return text();
}

void Tokenizer::Restart(std::size_t offset) {
  if (tagLeftFields_) clearTag();
  pos_ = offset;
  raw_ = {};
  done_ = false;
}

void Tokenizer::clearTag() {
  // A tag with a huge number of attributes does not pin its vector for the rest of the input.
  if (token_.Attr.capacity() > kKeptAttrCapacity) token_.Attr = {};
  token_.Attr.clear();
  fields_.Reset();
  tagLeftFields_ = false;
}

const Token& Tokenizer::endOfInput() {
  done_ = true;
  token_ = Token{TokenType::Error, {}, {}, true};
  return token_;
}

const Token& Tokenizer::text() {
  const std::size_t start = pos_;
  const std::size_t n = input_.size();
  std::size_t at = find(input_, '<', start);
  while (at < n && !startsMarkup(input_, at))
    at = find(input_, '<', at + 1);
  pos_ = at;
  token_.Type = TokenType::Text;
  token_.Data = Rewritten(input_.substr(start, at - start), Rule::Data, text_);
  return token_;
}

std::size_t Tokenizer::RawTextEnd() const {
  switch (raw_.kind) {
    case detail::RawKind::RcData:
    case detail::RawKind::RawText:
      return detail::FindRawTextEnd(input_, pos_, raw_.name);
    case detail::RawKind::Script:
      return detail::FindScriptEnd(input_, pos_);
    case detail::RawKind::PlainText:
    case detail::RawKind::None:
      break;
  }
  return input_.size();
}

const Token& Tokenizer::rawText() {
  const std::size_t start = pos_;
  const Rule rule = raw_.kind == detail::RawKind::RcData ? Rule::RcData : Rule::Raw;
  pos_ = RawTextEnd();
  raw_ = {};
  if (pos_ == start) return Next();
  token_.Type = TokenType::Text;
  token_.Data = Rewritten(input_.substr(start, pos_ - start), rule, text_);
  return token_;
}

const Token& Tokenizer::markup() {
  const char c = input_[pos_ + 1];
  if (c == '!') return markupDeclaration();
  if (c == '?') return bogusComment(pos_ + 1);  // the "?" is part of the comment
  if (c != '/') return tag(false);
  const char d = input_[pos_ + 2];
  if (IsAlpha(d)) return tag(true);
  if (d == '>') {  // "</>" is kept as an empty comment, so that it leaves a token
    pos_ += 3;
    token_.Type = TokenType::Comment;
    token_.Data = {};
    return token_;
  }
  return bogusComment(pos_ + 2);
}

const Token& Tokenizer::markupDeclaration() {
  const std::string_view rest = input_.substr(pos_ + 2);
  if (rest.starts_with("--")) return comment();
  if (detail::StartsWithFolded(rest, kDoctype)) return doctype();
  // Everything else, "<![CDATA[" included, runs to the next ">".
  return bogusComment(pos_ + 2);
}

const Token& Tokenizer::comment() {
  const std::size_t from = pos_ + 4;
  const std::string_view rest = input_.substr(from);
  token_.Type = TokenType::Comment;
  token_.Data = {};
  // "<!-->" and "<!--->" are complete, empty comments.
  if (rest.starts_with(">") || rest.starts_with("->")) {
    pos_ = from + (rest[0] == '>' ? 1 : 2);
    return token_;
  }
  const CommentEnd e = findCommentEnd(input_, from);
  std::string_view body = input_.substr(from, e.body - from);
  if (e.body == input_.size()) body = withoutPartialClose(body);
  pos_ = e.next;
  token_.Data = Rewritten(body, Rule::Raw, text_);
  return token_;
}

const Token& Tokenizer::bogusComment(std::size_t from) {
  const std::size_t gt = find(input_, '>', from);
  pos_ = gt == input_.size() ? gt : gt + 1;
  token_.Type = TokenType::Comment;
  token_.Data = Rewritten(input_.substr(from, gt - from), Rule::Raw, text_);
  return token_;
}

// A doctype runs to the next ">" in every one of the standard's doctype states, so only its
// name needs reading: the first word after "<!DOCTYPE" and any white space.
const Token& Tokenizer::doctype() {
  const std::size_t gt = find(input_, '>', pos_ + 2 + kDoctype.size());
  std::size_t name = pos_ + 2 + kDoctype.size();
  while (name < gt && IsHtmlSpace(input_[name]))
    ++name;
  std::size_t nameEnd = name;
  while (nameEnd < gt && !IsHtmlSpace(input_[nameEnd]))
    ++nameEnd;
  pos_ = gt == input_.size() ? gt : gt + 1;
  token_.Type = TokenType::Doctype;
  token_.Data = Rewritten(input_.substr(name, nameEnd - name), Rule::Name, text_);
  return token_;
}

}  // namespace htmltok
