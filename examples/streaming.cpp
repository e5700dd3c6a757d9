// The low-memory path the page function takes on long documents: the engine hands its HTML over
// in pieces as they are final, and the streaming sanitiser takes them one at a time, so neither
// the whole HTML nor a second copy of it is ever held. The result is what the one call gives.
#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>

#include "pagewright/page.h"
#include "scourwell/policies.h"
#include "scourwell/sanitizer.h"
#include "tarnwick/markdown.h"

int main() {
  std::string markdown;
  for (int i = 0; i < 2000; ++i) {
    markdown +=
        "Paragraph " + std::to_string(i) + " with *emphasis* and <b onclick=\"x()\">b</b>\n\n";
  }

  const scourwell::Policy policy = scourwell::UGCPolicy();
  // The sanitiser reads the policy until Finish; the size hint is what the output may grow to.
  scourwell::Sanitizer sanitizer(policy, 3 * markdown.size());
  std::size_t pieces = 0;
  const std::string rest =
      tarnwick::RunInPieces(markdown, {tarnwick::WithNoExtensions()}, [&](std::string_view piece) {
        ++pieces;
        sanitizer.Feed(piece);
      });
  // What the engine kept to the end comes back as the rest.
  sanitizer.Feed(rest);
  const std::string html = sanitizer.Finish() + "\n";

  std::cout << "handed over in pieces: " << (pieces > 1 ? "yes" : "no") << "\n";
  std::cout << "same as pagewright::Page: " << (html == pagewright::Page(markdown) ? "yes" : "no")
            << "\n";
  std::cout << html.substr(0, html.find("</p>") + 4) << "\n";
  return 0;
}
