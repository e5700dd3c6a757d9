// The sanitiser's quick reading against the full tokenizer. The input's first nine bytes are a
// header laid out as the features target's (so that its corpus serves here too), of which only
// the first four count: the extension bits; the rest is the document. Read as HTML, the whole
// input must give QuickTokenizer the Tokenizer's tokens (text tokens that follow one another
// joined). Rendered with those extensions, the page function (the engine's output handed over
// in pieces to the sanitiser, which reads it quickly) and the sanitiser fed every piece as soon
// as it comes must both give the two-stage page: the whole HTML, then SanitizeBytes, which
// reads every token in full.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/target.h"
#include "htmltok/quick.h"
#include "htmltok/tokenizer.h"
#include "pagewright/page.h"
#include "scourwell/policies.h"
#include "scourwell/sanitizer.h"
#include "tarnwick/markdown.h"

namespace {

constexpr std::size_t kHeader = 9;
// Every extension bit the public faces name.
constexpr tarnwick::Extensions kAllExtensions = 0x1FFFE;

std::string describe(const htmltok::Token& t) {
  std::string s = std::to_string(static_cast<int>(t.Type)) + ":" + std::string(t.Data);
  for (const htmltok::Attribute& a : t.Attr)
    s += " [" + std::string(a.Key) + "]=[" + std::string(a.Val) + "]";
  if (t.Type == htmltok::TokenType::Error) s += t.Eof ? "end" : "failed";
  return s;
}

template <class Tokens>
std::vector<std::string> tokensOf(std::string_view html) {
  std::vector<std::string> out;
  Tokens tokens(html);
  bool lastWasText = false;
  for (;;) {
    const htmltok::Token& t = tokens.Next();
    const bool isText = t.Type == htmltok::TokenType::Text;
    if (isText && lastWasText) {
      out.back() += t.Data;
    } else {
      out.push_back(describe(t));
    }
    if (t.Type == htmltok::TokenType::Error) return out;
    lastWasText = isText;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const scourwell::Policy policy = scourwell::UGCPolicy();
  const std::string_view input = fuzz::bytes(data, size);
  if (tokensOf<htmltok::QuickTokenizer>(input) != tokensOf<htmltok::Tokenizer>(input)) {
    fuzz::fail("the quick reading's tokens differ from the tokenizer's");
  }

  tarnwick::Extensions extensions = 0;
  for (std::size_t k = 0; k < std::min<std::size_t>(4, size); ++k)
    extensions |= static_cast<tarnwick::Extensions>(data[k]) << (8 * k);
  extensions &= kAllExtensions;
  const std::string_view md = input.substr(std::min(size, kHeader));
  const std::vector<tarnwick::Option> options = {tarnwick::WithNoExtensions(),
                                                 tarnwick::WithExtensions(extensions)};
  const std::string twoStage = policy.SanitizeBytes(tarnwick::Run(md, options)) + "\n";

  scourwell::Sanitizer pieces(policy, md.size(), 0);
  const std::string rest = tarnwick::RunInPieces(
      md, options, [&](std::string_view piece) { pieces.Feed(piece); }, 1);
  pieces.Feed(rest);
  if (pieces.Finish() + "\n" != twoStage) {
    fuzz::fail("the page sanitised piece by piece differs from the two-stage page");
  }
  if (pagewright::Page(md, {}, extensions) != twoStage) {
    fuzz::fail("the page function's page differs from the two-stage page");
  }
  return 0;
}
