// The sanitiser and the page function taking their text in pieces. The first byte says how
// many of the bytes after it (up to 7) give the sizes of the pieces; the pieces of the rest
// take those sizes in turn. Fed in those pieces, the rest as HTML must sanitise to what
// SanitizeBytes gives for it whole, under the UGC policy and with every switch on. As Markdown,
// rendered with its output handed over as soon as any of it is final and each piece cut again that
// way, it must give the two-stage page (the whole fragment, then SanitizeBytes); and so must the
// page function.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/properties.h"
#include "fuzz/target.h"
#include "pagewright/page.h"
#include "scourwell/policies.h"
#include "scourwell/sanitize.h"
#include "tarnwick/markdown.h"

namespace {

// Feeds `text` to `s` in pieces of the sizes `sizes` gives in turn, from `next` on.
void feedCut(scourwell::Sanitizer& s, std::string_view text, const std::vector<std::size_t>& sizes,
             std::size_t& next) {
  while (!text.empty()) {
    const std::size_t n = std::min(sizes[next++ % sizes.size()], text.size());
    s.Feed(text.substr(0, n));
    text.remove_prefix(n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const scourwell::Policy policy = scourwell::UGCPolicy();
  if (size == 0) return 0;
  const std::size_t count = std::min<std::size_t>(data[0] % 8, size - 1);
  std::vector<std::size_t> sizes(data + 1, data + 1 + count);
  // Empty pieces are fed too, as long as some piece is not empty.
  if (std::all_of(sizes.begin(), sizes.end(), [](std::size_t n) { return n == 0; })) {
    sizes.push_back(1);
  }
  const std::string_view text = fuzz::bytes(data + 1 + count, size - 1 - count);

  std::size_t next = 0;
  for (const scourwell::Policy* p : {&policy, &fuzz::everySwitchOnPolicy()}) {
    scourwell::Sanitizer html(*p, text.size(), 0);
    feedCut(html, text, sizes, next);
    if (html.Finish() != p->SanitizeBytes(text)) {
      fuzz::fail("the HTML sanitised in pieces differs from it sanitised whole");
    }
  }

  const std::string twoStage =
      policy.SanitizeBytes(tarnwick::Run(text, {tarnwick::WithNoExtensions()})) + "\n";
  next = 0;
  scourwell::Sanitizer page(policy, text.size(), 0);
  const std::string rest = tarnwick::RunInPieces(
      text, {tarnwick::WithNoExtensions()},
      [&](std::string_view piece) { feedCut(page, piece, sizes, next); }, 1);
  feedCut(page, rest, sizes, next);
  if (page.Finish() + "\n" != twoStage) {
    fuzz::fail("the page sanitised in pieces differs from the two-stage page");
  }
  if (pagewright::Page(text) != twoStage) {
    fuzz::fail("the page function's page differs from the two-stage page");
  }
  return 0;
}
