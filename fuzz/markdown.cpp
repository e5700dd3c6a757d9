// The Markdown engine alone, in the configuration pagewright uses. Beyond not crashing: Run,
// which writes each paragraph's inline nodes as soon as they are made and reuses their memory,
// must write exactly what a walk of the whole finished tree writes.
#include <string>

#include "fuzz/target.h"
#include "tarnwick/html.h"
#include "tarnwick/markdown.h"

namespace {

std::string renderWholeTree(std::string_view md) {
  auto r = tarnwick::NewHTMLRenderer({});
  std::unique_ptr<tarnwick::Markdown> p =
      tarnwick::New({tarnwick::WithNoExtensions(), tarnwick::WithRenderer(r)});
  tarnwick::Node* ast = p->Parse(md);
  std::string out;
  r->RenderHeader(out, ast);
  ast->Walk([&](tarnwick::Node* n, bool entering) { return r->RenderNode(out, n, entering); });
  r->RenderFooter(out, ast);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view md = fuzz::bytes(data, size);
  const std::string streamed = tarnwick::Run(
      md, {tarnwick::WithNoExtensions(), tarnwick::WithRenderer(tarnwick::NewHTMLRenderer({}))});
  if (streamed != renderWholeTree(md)) fuzz::fail("Run differs from the whole-tree walk");
  return 0;
}
