// The document tree: parse once, walk it to read the outline and the links, change it (every
// heading one level down), then render the changed tree and sanitise the HTML.
#include <iostream>
#include <string>

#include "scourwell/policies.h"
#include "tarnwick/document.h"
#include "tarnwick/html.h"

namespace {

// The text under `node`: its Text and Code literals, in order.
std::string textOf(tarnwick::Node* node) {
  std::string text;
  node->Walk([&](tarnwick::Node* n, bool entering) {
    if (entering && (n->Type == tarnwick::NodeType::Text || n->Type == tarnwick::NodeType::Code)) {
      text += n->Literal;
    }
    return tarnwick::WalkNext;
  });
  return text;
}

}  // namespace

int main() {
  // The document keeps its own copy of the text; its nodes view that copy.
  const tarnwick::Document document = tarnwick::Parse(
      "# Guide\n\nRead [the intro](/intro) first.\n\n## Setup\n\nRun `make`, then see "
      "[the FAQ][faq].\n\n[faq]: https://example.com/faq \"Questions\"\n",
      {tarnwick::WithNoExtensions()});

  document.Walk([](tarnwick::Node* n, bool entering) {
    if (!entering) return tarnwick::WalkNext;
    if (n->Type == tarnwick::NodeType::Heading) {
      std::cout << std::string(2 * (n->Level() - 1), ' ') << "heading: " << textOf(n) << "\n";
      n->SetLevel(n->Level() + 1);
      return tarnwick::WalkSkip;  // its text is read already
    }
    if (n->Type == tarnwick::NodeType::Link) {
      std::cout << "link: " << textOf(n) << " -> " << n->Destination();
      if (n->Title()) std::cout << " (" << *n->Title() << ")";
      std::cout << "\n";
    }
    return tarnwick::WalkNext;
  });

  tarnwick::HTMLRenderer renderer{tarnwick::HTMLRendererParameters{}};
  std::cout << scourwell::UGCPolicy().SanitizeBytes(tarnwick::Render(document, renderer));
  return 0;
}
