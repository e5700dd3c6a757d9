// The page function's work: render, sanitise, add the line feed. The renderer's output goes to
// the sanitiser a piece at a time as it is written, so the document's HTML is never held whole.
#include "pagewright/page.h"

#include <optional>
#include <vector>

#include "hugepage/mapped.h"
#include "scourwell/policies.h"
#include "scourwell/sanitizer.h"
#include "tarnwick/markdown.h"

namespace pagewright {

namespace {

// The size hint of the page, from the size of its Markdown: one and a half times. The page's
// buffer reserves twice its hint, so three times, which most documents stay within (the
// benchmark's real documents make 1.3 times, lists about 2.3; a paragraph of short links makes
// 4.7 and is copied once as it grows). Room that is never written costs no memory, but it is
// address space, which a limit (ulimit -v) counts: six times, as it was, made the page's room
// the largest part of what a request asked for.
std::size_t pageRoom(std::size_t markdownSize) {
  return markdownSize < (std::size_t{1} << 40) ? markdownSize + markdownSize / 2 : markdownSize;
}

// The page in a buffer of `memory`, trimmed.
hugepage::Buffer pageIn(hugepage::Memory& memory, std::string_view markdown,
                        const std::function<void()>& doneWithInput,
                        tarnwick::Extensions extensions) {
  // The policy and the sanitiser are made when the first piece of HTML comes, after the
  // engine's own first allocations.
  std::optional<scourwell::Policy> policy;
  std::optional<scourwell::Sanitizer> sanitizer;
  const auto start = [&] {
    policy.emplace(scourwell::UGCPolicy());
    sanitizer.emplace(*policy, pageRoom(markdown.size()), memory);
  };
  std::vector<tarnwick::Option> options = {tarnwick::WithNoExtensions(),
                                           tarnwick::WithMemory(hugepage::Mapped())};
  if (extensions != 0) options.push_back(tarnwick::WithExtensions(extensions));
  std::string rest = tarnwick::RunInPieces(markdown, options, [&](std::string_view piece) {
    if (!sanitizer) start();
    sanitizer->Feed(piece);
  });
  // All of a short document's HTML is in the rest: the input goes before the page is made.
  if (doneWithInput) doneWithInput();
  if (!sanitizer) start();
  hugepage::Buffer page = sanitizer->FinishBuffer(rest);
  rest = std::string();
  page.reserve(page.size() + 1);
  *page.end() = '\n';
  page.appended(1);
  page.trim();
  return page;
}

}  // namespace

std::string Page(std::string_view markdown, const std::function<void()>& doneWithInput,
                 tarnwick::Extensions extensions) {
  hugepage::Buffer page = pageIn(hugepage::Heap(), markdown, doneWithInput, extensions);
  std::string copy(page.view());
  page.release();
  return copy;
}

hugepage::Buffer PageBuffer(std::string_view markdown, const std::function<void()>& doneWithInput,
                            tarnwick::Extensions extensions) {
  return pageIn(hugepage::Mapped(), markdown, doneWithInput, extensions);
}

}  // namespace pagewright
