// The document tree: kind names, linking and the depth-first walk.
#include "tarnwick/node.h"

#include <array>

namespace tarnwick {

namespace {

// Turns node kinds and nodes into text and detaches nodes from the tree. Names are looked up by
// the enum's numeric value, so their order must match NodeType.
constexpr std::array<std::string_view, kNodeTypeCount> nodeTypeNames = {
    "Document",       "BlockQuote", "List",      "Item",      "Paragraph", "Heading",
    "HorizontalRule", "Emph",       "Strong",    "Del",       "Link",      "Image",
    "Text",           "HTMLBlock",  "CodeBlock", "Softbreak", "Hardbreak", "Code",
    "HTMLSpan",       "Table",      "TableCell", "TableHead", "TableBody", "TableRow",
};

}  // namespace

std::string_view String(NodeType t) {
  // As unsigned, a negative value turns huge (-1 becomes 2^64-1), so one comparison rejects both
  // ends.
  auto i = static_cast<std::uint64_t>(t);
  return i < nodeTypeNames.size() ? nodeTypeNames[i] : std::string_view();
}

void Node::Unlink() {
  // With no previous sibling the node is its parent's first child, so FirstChild moves on instead;
  // a lone root changes nothing.
  if (Prev != nullptr) {
    Prev->Next = Next;
  } else if (Parent != nullptr) {
    Parent->FirstChild = Next;
  }
  if (Next != nullptr) {
    Next->Prev = Prev;
  } else if (Parent != nullptr) {
    Parent->LastChild = Prev;
  }
  // Cleared last, since the relinking above reads them; AppendChild takes three nulls to mean
  // unlinked.
  Parent = nullptr;
  Next = nullptr;
  Prev = nullptr;
}

void Node::Walk(const NodeVisitor& visitor) {
  WalkWith(this, visitor);
}

std::string Node::String() const {
  constexpr std::size_t kShown = 16;
  bool cut = Literal.size() > kShown;
  // Qualified because the member String hides the free function.
  std::string s(tarnwick::String(Type));
  s += ": '";
  // Counts bytes, so a cut may split a UTF-8 character.
  s += cut ? Literal.substr(0, kShown) : Literal;
  if (cut) s += "...";
  s += "'";
  return s;
}

}  // namespace tarnwick
