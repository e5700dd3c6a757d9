// The quick reading: one table lookup per byte finds where a plain name, key, value or text
// ends and whether it is still plain; the first byte that is not hands the token to the
// Tokenizer.
#include "htmltok/quick.h"

#include <array>
#include <cstdint>

#include "bytewise/anyof.h"
#include "bytewise/ascii.h"
#include "htmltok/rawtext.h"

namespace htmltok {

namespace {

enum : unsigned char {
  kName = 1,        // a byte of a plain tag name
  kKey = 2,         // a byte of a plain attribute key
  kEndsValue = 8,   // a quoted value stops here to look: the quote, "&", carriage return, NUL
  kStopsText = 16,  // text stops here to look: markup, a reference, a line end, ' " >
};

constexpr std::array<unsigned char, 256> kBytes = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c)
    t[c] = kName | kKey;
  for (int c = '0'; c <= '9'; ++c)
    t[c] = kName | kKey;
  t['-'] = kKey;
  for (const char c : {'<', '&', '\r', '\'', '"', '>'})
    t[static_cast<unsigned char>(c)] |= kStopsText;
  for (const char c : {'"', '&', '\r', '\0'})
    t[static_cast<unsigned char>(c)] |= kEndsValue;
  return t;
}();

constexpr std::size_t kMostPlainAttributes = 16;

bool is(char c, unsigned char kind) {
  return (kBytes[static_cast<unsigned char>(c)] & kind) != 0;
}

// Moves `i` past the bytes of `s` that none of `Bytes` is, a block at a time while a whole
// block is left; the rest is for the caller to read.
template <unsigned char... Bytes>
std::size_t skipBlocksWithout(std::string_view s, std::size_t i) {
  while (i + bytewise::kAnyOfBlock <= s.size()) {
    const std::size_t k = bytewise::FirstOfInBlock<Bytes...>(s.data() + i);
    i += k;
    if (k < bytewise::kAnyOfBlock) break;
  }
  return i;
}

// False for every name that is not one of an element whose content is raw text (iframe,
// noembed, noframes, noscript, plaintext, script, style, textarea, title, xmp), and for most of
// the names a renderer writes: p, pre, strong, sup, table, td, th, ...
bool mayBeRawElement(std::string_view name) {
  switch (name[0]) {
    case 'i':
      return name.size() == 6;
    case 'n':
      return name.size() == 7 || name.size() == 8;
    case 'x':
      return name.size() == 3;
    case 'p':
      return name.size() == 9;
    case 's':
      return name.size() == 5 || name.size() == 6;
    case 't':
      return name.size() == 5 || name.size() == 8;
    default:
      return false;
  }
}

// Whether the "<" at s[at] starts markup, as the Tokenizer decides it.
bool startsMarkup(std::string_view s, std::size_t at) {
  if (at + 1 >= s.size()) return false;
  const char c = s[at + 1];
  return bytewise::IsAlpha(c) || c == '!' || c == '?' || (c == '/' && at + 2 < s.size());
}

// The length of the reference at s[at] (an "&") when it is one of the four a renderer writes,
// with the byte it stands for in `c`; 0 for any other. In text and in attribute values alike,
// each of them, closed by its ";", decodes to its byte whatever follows.
std::size_t plainReference(std::string_view s, std::size_t at, char& c) {
  const std::string_view r = s.substr(at + 1);
  if (r.starts_with("amp;")) {
    c = '&';
    return 5;
  }
  if (r.starts_with("lt;")) {
    c = '<';
    return 4;
  }
  if (r.starts_with("gt;")) {
    c = '>';
    return 4;
  }
  if (r.starts_with("quot;")) {
    c = '"';
    return 6;
  }
  return 0;
}

// Appends plain text or a plain value `s` decoded: its references and line ends.
void appendDecoded(std::string& out, std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t run = skipBlocksWithout<'&', '\r'>(s, i);
    while (run < s.size() && s[run] != '&' && s[run] != '\r')
      ++run;
    out.append(s.data() + i, run - i);
    if (run == s.size()) break;
    if (s[run] == '\r') {
      // CR LF and a lone CR both become one LF.
      if (run + 1 == s.size() || s[run + 1] != '\n') out += '\n';
      i = run + 1;
    } else {
      char c = 0;
      i = run + plainReference(s, run, c);
      out += c;
    }
  }
}

}  // namespace

const Token& QuickTokenizer::Next() {
  asEscaped_ = {};
  if (fullNext_) return fullToken();
  if (pos_ == input_.size()) {
    token_.Type = TokenType::Error;
    token_.Data = {};
    token_.Attr.clear();
    token_.Eof = true;
    return token_;
  }
  if (input_[pos_] == '<' && startsMarkup(input_, pos_)) {
    if (plainTag()) return token_;
  } else if (plainText()) {
    return token_;
  }
  return fullToken();
}

const Token& QuickTokenizer::fullToken() {
  if (!fullNext_) full_.Restart(pos_);
  const Token& t = full_.Next();
  pos_ = full_.Offset();
  fullNext_ = full_.RawTextPending();
  return t;
}

bool QuickTokenizer::plainText() {
  const std::size_t n = input_.size();
  const char* in = input_.data();
  std::size_t i = pos_;
  bool rewrite = false;
  bool asEscaped = true;
  for (;;) {
    // Prose runs long between the bytes that need a look.
    i = skipBlocksWithout<'<', '&', '\r', '\'', '"', '>'>(input_, i);
    while (i < n && !is(in[i], kStopsText))
      ++i;
    if (i == n) break;
    const char c = in[i];
    if (c == '<') {
      if (startsMarkup(input_, i)) break;
      asEscaped = false;
      ++i;  // a "<" that starts nothing is text
    } else if (c == '&') {
      char decoded = 0;
      const std::size_t len = plainReference(input_, i, decoded);
      if (len == 0) break;  // the Tokenizer reads the text on from this reference
      rewrite = true;
      if (decoded == '"') asEscaped = false;  // written back as "&#34;"
      i += len;
    } else {
      // A carriage return becomes a line feed; ' " > are written back escaped.
      if (c == '\r') rewrite = true;
      asEscaped = false;
      ++i;
    }
  }
  if (i == pos_) return false;
  const std::string_view span = input_.substr(pos_, i - pos_);
  token_.Type = TokenType::Text;
  token_.Attr.clear();
  if (rewrite) {
    text_.clear();
    appendDecoded(text_, span);
    token_.Data = text_;
  } else {
    token_.Data = span;
  }
  if (asEscaped) asEscaped_ = span;
  pos_ = i;
  return true;
}

bool QuickTokenizer::plainTag() {
  const std::size_t n = input_.size();
  std::size_t i = pos_ + 1;
  const bool isEnd = input_[i] == '/';
  if (isEnd) ++i;
  const std::size_t nameStart = i;
  while (i < n && is(input_[i], kName))
    ++i;
  if (i == nameStart || i == n || !bytewise::IsLower(input_[nameStart])) return false;
  const std::string_view name = input_.substr(nameStart, i - nameStart);
  token_.Attr.clear();
  if (isEnd) {
    if (input_[i] != '>') return false;
    token_.Type = TokenType::EndTag;
    token_.Data = name;
    pos_ = i + 1;
    return true;
  }
  // After such a start tag the Tokenizer reads raw text.
  if (mayBeRawElement(name) && detail::FindRawElement(name).kind != detail::RawKind::None)
    return false;
  TokenType type = TokenType::StartTag;
  bool decode = false;
  while (input_[i] == ' ') {
    if (i + 2 < n && input_[i + 1] == '/' && input_[i + 2] == '>') {
      type = TokenType::SelfClosingTag;
      i += 2;
      break;
    }
    // A renderer writes a few attributes to a tag; a tag of many more is the full reading's,
    // whose records for them are the only ones made.
    if (token_.Attr.size() == kMostPlainAttributes) return false;
    const std::size_t keyStart = ++i;
    while (i < n && is(input_[i], kKey))
      ++i;
    if (i == keyStart || i + 1 >= n || input_[i] != '=' || input_[i + 1] != '"') return false;
    const std::string_view key = input_.substr(keyStart, i - keyStart);
    i += 2;
    const std::size_t valueStart = i;
    for (;;) {
      i = skipBlocksWithout<'"', '&', '\r', '\0'>(input_, i);
      while (i < n && !is(input_[i], kEndsValue))
        ++i;
      if (i == n) return false;
      if (input_[i] == '"') break;
      char c = 0;
      const std::size_t len = input_[i] == '&' ? plainReference(input_, i, c) : 0;
      if (len == 0) return false;  // a carriage return, a NUL or another reference
      decode = true;
      i += len;
    }
    token_.Attr.push_back({key, input_.substr(valueStart, i - valueStart)});
    if (++i == n) return false;
  }
  if (input_[i] != '>') return false;
  if (decode) {
    // Decoded values are never longer than their bytes, so values_ does not move as it fills.
    std::size_t room = 0;
    for (const Attribute& a : token_.Attr)
      room += a.Val.size();
    values_.clear();
    values_.reserve(room);
    for (Attribute& a : token_.Attr) {
      if (a.Val.find('&') == std::string_view::npos) continue;
      const std::size_t at = values_.size();
      appendDecoded(values_, a.Val);
      a.Val = std::string_view(values_).substr(at);
    }
  }
  token_.Type = type;
  token_.Data = name;
  pos_ = i + 1;
  return true;
}

}  // namespace htmltok
