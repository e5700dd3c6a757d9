// An HTML tokenizer following the HTML standard's tokenization, run over a whole input in the
// data state with no tree builder behind it. It decides raw-text handling itself: after a start
// tag of iframe, noembed, noframes, noscript, plaintext, script, style, textarea, title or xmp,
// the content up to the matching end tag is one text token.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace htmltok {

enum class TokenType { Error, Text, StartTag, EndTag, SelfClosingTag, Comment, Doctype };

struct Attribute {
  std::string_view Key;  // ASCII lower-cased
  std::string_view Val;  // character references decoded, line ends normalised
};

struct Token {
  TokenType Type = TokenType::Error;
  // Tag name (ASCII lower-cased) for tags; decoded text for text; the body of a comment or
  // doctype.
  std::string_view Data;
  // Start and self-closing tags only: attributes in source order, duplicates kept.
  std::vector<Attribute> Attr;
  // Error tokens only: true when the input simply ended, false when tokenizing failed.
  bool Eof = false;
};

class Tokenizer {
 public:
  // `input` must outlive the tokenizer.
  explicit Tokenizer(std::string_view input);

  // The next token. Its views stay valid until the next call of Next. After the Error token
  // every further call returns it again.
  const Token& Next();

 private:
  // Implementation state lives here (see tokenizer.cpp).
  struct State;
  std::string_view input_;
  std::size_t pos_ = 0;
  Token token_;
  std::string scratch_;
  std::vector<std::string> attrScratch_;
  std::string rawTextEnd_;  // name of the raw-text element whose end tag is awaited, if any
  bool done_ = false;
};

}  // namespace htmltok
