// The document tree: kind names, linking and the depth-first walk.
#include "tarnwick/node.h"

#include <array>

namespace tarnwick {

namespace {

constexpr std::array<std::string_view, kNodeTypeCount> nodeTypeNames = {
    "Document",       "BlockQuote", "List",      "Item",      "Paragraph", "Heading",
    "HorizontalRule", "Emph",       "Strong",    "Del",       "Link",      "Image",
    "Text",           "HTMLBlock",  "CodeBlock", "Softbreak", "Hardbreak", "Code",
    "HTMLSpan",       "Table",      "TableCell", "TableHead", "TableBody", "TableRow",
};

}  // namespace

std::string_view String(NodeType t) {
  auto i = static_cast<std::uint64_t>(t);
  return i < nodeTypeNames.size() ? nodeTypeNames[i] : std::string_view();
}

bool IsContainer(NodeType t) {
  switch (t) {
    case NodeType::HorizontalRule:
    case NodeType::Text:
    case NodeType::HTMLBlock:
    case NodeType::CodeBlock:
    case NodeType::Softbreak:
    case NodeType::Hardbreak:
    case NodeType::Code:
    case NodeType::HTMLSpan:
      return false;
    default:
      return true;
  }
}

void Node::AppendChild(Node* child) {
  child->Unlink();
  child->Parent = this;
  if (LastChild != nullptr) {
    LastChild->Next = child;
    child->Prev = LastChild;
  } else {
    FirstChild = child;
  }
  LastChild = child;
}

void Node::Unlink() {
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
  Parent = nullptr;
  Next = nullptr;
  Prev = nullptr;
}

void Node::Walk(const NodeVisitor& visitor) {
  Node* const root = this;
  Node* current = this;
  bool entering = true;
  while (current != nullptr) {
    WalkStatus status = visitor(current, entering);
    if (status == WalkStop) return;
    if (status == WalkSkip) entering = false;
    // The links are read after the visit, so a visitor may append children to the node it
    // enters and they are visited next.
    if (current == root && (!IsContainer(root->Type) || !entering)) {
      current = nullptr;
    } else if (entering && IsContainer(current->Type)) {
      if (current->FirstChild != nullptr) {
        current = current->FirstChild;
      } else {
        entering = false;
      }
    } else if (current->Next != nullptr) {
      current = current->Next;
      entering = true;
    } else {
      current = current->Parent;
      entering = false;
    }
  }
}

std::string Node::String() const {
  constexpr std::size_t kShown = 16;
  bool cut = Literal.size() > kShown;
  std::string s(tarnwick::String(Type));
  s += ": '";
  s += cut ? Literal.substr(0, kShown) : Literal;
  if (cut) s += "...";
  s += "'";
  return s;
}

}  // namespace tarnwick
