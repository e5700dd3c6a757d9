// A tokenizer that reads the plain markup a renderer writes in one step per token and hands
// everything else to the full Tokenizer. Rendered HTML is almost all such markup, and reading
// it back is most of what a sanitiser costs beyond its writing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "htmltok/tokenizer.h"

namespace htmltok {

// Gives the tokens the Tokenizer gives for the same input, but for text, which may come in
// several text tokens where the Tokenizer gives one (their data joined is that one's data).
//
// Read here, at any point where the Tokenizer would be in the data state between tokens:
// - a start, self-closing or end tag of a name of a-z and 0-9, each attribute (16 at most) one
//   space, a key of a-z, 0-9 and "-", and a value in double quotation marks whose only
//   references are &amp; &lt; &gt; &quot; and which holds no carriage return or NUL; a start tag
//   ends in ">" or " />"; no element whose content is raw text (script, style, textarea, ...);
// - text up to the next "<" that starts markup, whose only references are those four; a
//   carriage return becomes a line feed, as does the pair of one and a line feed.
// Anything else, from the first byte that is not in that form, goes to the Tokenizer, which is
// restarted there and gives one token (and the raw text after a start tag, when it is one whose
// content is raw text). Text the quick reading has begun ends before such a byte, which changes
// no byte of the text: a reference or a line end never spans the place where it stops.
class QuickTokenizer {
 public:
  // `input` must outlive the tokenizer.
  explicit QuickTokenizer(std::string_view input) : input_(input), full_(input) {}

  // The next token; its views stay valid until the next call. The last is the Error token, as
  // the Tokenizer's, and every further call gives it again.
  const Token& Next();

  // As the Tokenizer's.
  std::size_t Offset() const { return pos_; }
  bool RawTextPending() const { return fullNext_; }
  std::size_t RawTextEnd() const { return full_.RawTextEnd(); }

  // When the last token is text whose bytes are what writing its data with & < > " ' escaped
  // (as &amp; &lt; &gt; &#34; &#39;) gives, as a renderer's escaped text mostly is: those bytes,
  // which a writer of that escaping can copy. Empty otherwise.
  std::string_view TextAsEscaped() const { return asEscaped_; }

 private:
  // Each reads the plain token at pos_ into token_ and moves past it; false when the input
  // there is not in the plain form, leaving pos_ as it was.
  bool plainTag();
  bool plainText();
  // The Tokenizer's next token from pos_.
  const Token& fullToken();

  std::string_view input_;
  std::size_t pos_ = 0;
  Token token_;
  std::string text_;    // decoded text of the current token
  std::string values_;  // decoded attribute values of the current tag
  Tokenizer full_;
  bool fullNext_ = false;  // the Tokenizer reads the next token: raw text follows its last
  std::string_view asEscaped_;
};

}  // namespace htmltok
