// The inline parser: the scanner loop and its handlers.
#include "tarnwick/inline.h"

namespace tarnwick {

namespace {

Node* appendText(Markdown& p, Node* parent, std::string_view text) {
  Node* t = p.tree.NewNode(NodeType::Text);
  t->Literal = text;
  parent->AppendChild(t);
  return t;
}

}  // namespace

void parseInline(Markdown& p, Node* node, std::string_view data) {
  if (p.nesting >= p.maxNesting || data.empty()) return;
  ++p.nesting;
  std::size_t beg = 0;
  std::size_t end = 0;
  while (end < data.size()) {
    inlineParser handler = p.inlineCallback[static_cast<unsigned char>(data[end])];
    if (handler == nullptr) {
      ++end;
      continue;
    }
    InlineResult r = handler(p, data, end);
    if (r.consumed == 0) {
      ++end;
      continue;
    }
    appendText(p, node, data.substr(beg, end - beg));
    if (r.node != nullptr) node->AppendChild(r.node);
    end += r.consumed;
    beg = end;
  }
  if (beg < data.size()) {
    std::string_view rest = data.substr(beg);
    if (rest.back() == '\n') rest.remove_suffix(1);
    appendText(p, node, rest);
  }
  --p.nesting;
}

// --- Seams filled by the inline handlers ---

InlineResult codeSpan(Markdown&, std::string_view, std::size_t) {
  return {};
}
InlineResult maybeLineBreak(Markdown&, std::string_view, std::size_t) {
  return {};
}
InlineResult lineBreak(Markdown&, std::string_view, std::size_t) {
  return {};
}
InlineResult escape(Markdown&, std::string_view, std::size_t) {
  return {};
}
InlineResult entity(Markdown&, std::string_view, std::size_t) {
  return {};
}
InlineResult emphasis(Markdown&, std::string_view, std::size_t) {
  return {};
}
InlineResult link(Markdown&, std::string_view, std::size_t) {
  return {};
}
InlineResult maybeImage(Markdown&, std::string_view, std::size_t) {
  return {};
}
InlineResult maybeInlineFootnote(Markdown&, std::string_view, std::size_t) {
  return {};
}
InlineResult leftAngle(Markdown&, std::string_view, std::size_t) {
  return {};
}

}  // namespace tarnwick
