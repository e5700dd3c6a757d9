// Parse and Render: the parser kept alive with its tree, and the walk of Run over it.
#include "tarnwick/document.h"

#include <utility>

#include "tarnwick/markdown.h"
#include "tarnwick/parser.h"

namespace tarnwick {

struct Document::Parsed {
  std::string input;  // first, so that it outlives the parser that views it
  std::unique_ptr<Markdown> parser;
  Node* root = nullptr;
};

Document::Document(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)) {}
Document::Document(Document&& other) noexcept = default;
Document& Document::operator=(Document&& other) noexcept = default;
Document::~Document() = default;

Node* Document::Root() const {
  return parsed_ ? parsed_->root : nullptr;
}

void Document::Walk(const NodeVisitor& visitor) const {
  if (Node* root = Root()) root->Walk(visitor);
}

Document Parse(std::string markdown, const std::vector<Option>& opts) {
  std::vector<Option> all;
  all.reserve(opts.size() + 1);
  all.push_back(WithExtensions(kDefaultExtensions));
  all.insert(all.end(), opts.begin(), opts.end());
  auto parsed = std::make_unique<Document::Parsed>();
  parsed->input = std::move(markdown);
  parsed->parser = New(all);
  parsed->root = parsed->parser->Parse(parsed->input);
  return Document(std::move(parsed));
}

std::string Render(const Document& document, Renderer& renderer) {
  std::string out;
  Node* root = document.Root();
  if (root == nullptr) return out;
  renderer.RenderHeader(out, root);
  WalkWith(root,
           [&](Node* node, bool entering) { return renderer.RenderNode(out, node, entering); });
  renderer.RenderFooter(out, root);
  return out;
}

}  // namespace tarnwick
