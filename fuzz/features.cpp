// The Markdown engine with its optional features: the input's first bytes choose the extension
// bits, the renderer flags and which renderer parameters are set, the rest is the document.
// Beyond not crashing: Run, which writes block by block where it can, writes what a walk of the
// whole finished tree writes; and the page that pagewright makes with those extensions ends in
// a line feed and holds only what the policy allows.
#include <cstdint>
#include <string>

#include "fuzz/properties.h"
#include "fuzz/target.h"
#include "pagewright/page.h"
#include "scourwell/policies.h"
#include "tarnwick/document.h"
#include "tarnwick/html.h"
#include "tarnwick/parser.h"

namespace {

// Every extension bit and renderer flag the public faces name.
constexpr tarnwick::Extensions kAllExtensions = 0x1FFFE;
constexpr tarnwick::HTMLFlags kAllFlags = 0x7FFFE;
constexpr std::size_t kHeader = 9;

struct Choice {
  tarnwick::Extensions extensions = 0;
  tarnwick::HTMLRendererParameters params;
};

std::uint32_t word(std::string_view b, std::size_t at) {
  std::uint32_t w = 0;
  for (std::size_t k = 0; k < 4; ++k)
    w |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + k])) << (8 * k);
  return w;
}

Choice choose(std::string_view header) {
  Choice c;
  c.extensions = word(header, 0) & kAllExtensions;
  c.params.Flags = static_cast<tarnwick::HTMLFlags>(word(header, 4)) & kAllFlags;
  const auto which = static_cast<unsigned char>(header[8]);
  if ((which & 1) != 0) c.params.AbsolutePrefix = "https://example.com/base";
  if ((which & 2) != 0) c.params.Title = "T <&> \"q\"";
  if ((which & 4) != 0) c.params.CSS = "/style.css?a=1&b=\"2\"";
  if ((which & 8) != 0) c.params.Icon = "/favicon.ico";
  if ((which & 16) != 0) c.params.HeadingIDPrefix = "pre-";
  if ((which & 32) != 0) c.params.HeadingIDSuffix = "-suf";
  if ((which & 64) != 0) c.params.FootnoteAnchorPrefix = "fn-";
  if ((which & 128) != 0) c.params.FootnoteReturnLinkContents = "back";
  return c;
}

std::string renderWholeTree(std::string_view md, const Choice& c) {
  auto r = tarnwick::NewHTMLRenderer(c.params);
  return tarnwick::Render(tarnwick::Parse(std::string(md), {tarnwick::WithExtensions(c.extensions),
                                                            tarnwick::WithRenderer(r)}),
                          *r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const scourwell::Policy rules = scourwell::UGCPolicy();
  std::string header(kHeader, '\0');
  const std::string_view input = fuzz::bytes(data, size);
  header.replace(0, std::min(size, kHeader), input.substr(0, kHeader));
  const std::string_view md = input.substr(std::min(size, kHeader));
  const Choice c = choose(header);

  const std::string streamed =
      tarnwick::Run(md, {tarnwick::WithExtensions(c.extensions),
                         tarnwick::WithRenderer(tarnwick::NewHTMLRenderer(c.params))});
  if (streamed != renderWholeTree(md, c)) fuzz::fail("Run differs from the whole-tree walk");

  const std::string page = pagewright::Page(md, {}, c.extensions);
  if (page.empty() || page.back() != '\n') fuzz::fail("the page does not end with a line feed");
  fuzz::checkSanitised(rules, page);
  return 0;
}
