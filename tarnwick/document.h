// The parse call for callers that want the document tree itself: Parse reads a Markdown document
// into a tree that owns its memory, to walk, inspect or change, and to render later with any
// Renderer. Run (markdown.h) is the one call for those that want only the HTML.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tarnwick/markdown.h"
#include "tarnwick/node.h"
#include "tarnwick/options.h"

namespace tarnwick {

// A parsed document: its tree, the nodes' storage, and the input the nodes' byte fields view.
// It can be moved, not copied; its nodes and their byte fields live as long as it does.
class Document {
 public:
  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  ~Document();

  // The Document node at the root of the tree; null only in a document moved from.
  Node* Root() const;
  // Depth-first walk of the whole tree with entering and leaving visits (Node::Walk).
  void Walk(const NodeVisitor& visitor) const;

 private:
  struct Parsed;
  explicit Document(std::unique_ptr<Parsed> parsed);
  friend Document Parse(std::string markdown, const std::vector<Option>& opts);

  std::unique_ptr<Parsed> parsed_;
};

// Parses `markdown`, which the document keeps, with the options applied as Run applies them:
// after the default extension set. A renderer an option gives is not used. Parsing never fails;
// only running out of memory throws (std::bad_alloc).
Document Parse(std::string markdown, const std::vector<Option>& opts = {});

// Writes the tree with `renderer` as Run does: RenderHeader, RenderNode for every visit of the
// walk (a WalkSkip skips the node's children, a WalkStop ends the walk), then RenderFooter.
std::string Render(const Document& document, Renderer& renderer);

}  // namespace tarnwick
