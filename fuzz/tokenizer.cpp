// The HTML tokenizer: every input ends in the Error token with Eof set, after a number of tokens
// that the input's length bounds.
#include "htmltok/tokenizer.h"
#include "fuzz/target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::bytes(data, size);
  htmltok::Tokenizer tokens(input);
  // Every token but the last consumes at least one byte.
  for (std::size_t count = 0;; ++count) {
    if (count > input.size()) fuzz::fail("more tokens than input bytes");
    const htmltok::Token& t = tokens.Next();
    if (t.Type != htmltok::TokenType::Error) continue;
    if (!t.Eof) fuzz::fail("tokenizing failed");
    break;
  }
  if (!tokens.Next().Eof) fuzz::fail("the Error token does not repeat");
  return 0;
}
