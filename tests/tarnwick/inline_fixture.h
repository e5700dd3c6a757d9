// Helpers shared by the inline tests: a one-line form of the inline nodes of a paragraph, so
// that a table row can hold a whole expected tree.
//
// The form: Text is T'..', Code C'..', HTMLSpan H'..', Hardbreak BR; containers write their
// children in brackets: Em[..], St[..], Link(dest)[..], Img(dest)[..]. A present title follows
// the destination as |'title' (so Link(/u|'')[..] has an empty title, Link(/u)[..] none).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tarnwick/inline.h"
#include "tarnwick/parser.h"
#include "tools/tree_dump.h"

namespace tarnwick::testing {

inline void appendInlines(std::string& out, const Node* parent) {
  for (const Node* c = parent->FirstChild; c != nullptr; c = c->Next) {
    if (c != parent->FirstChild) out += ' ';
    auto literal = [&](const char* tag) {
      out += tag;
      dump::appendQuoted(out, c->Literal);
    };
    auto target = [&](const char* tag) {
      out += tag;
      out += '(';
      dump::appendEscaped(out, c->Destination());
      if (const auto title = c->Title(); title.has_value()) {
        out += '|';
        dump::appendQuoted(out, *title);
      }
      out += ')';
    };
    switch (c->Type) {
      case NodeType::Text:
        literal("T");
        continue;
      case NodeType::Code:
        literal("C");
        continue;
      case NodeType::HTMLSpan:
        literal("H");
        continue;
      case NodeType::Hardbreak:
        out += "BR";
        continue;
      case NodeType::Emph:
        out += "Em";
        break;
      case NodeType::Strong:
        out += "St";
        break;
      case NodeType::Link:
        target("Link");
        break;
      case NodeType::Image:
        target("Img");
        break;
      default:
        out += String(c->Type);
        break;
    }
    out += '[';
    appendInlines(out, c);
    out += ']';
  }
}

// The first Paragraph or Heading of a tree, or nullptr.
inline Node* firstTextBlock(Node* doc) {
  Node* found = nullptr;
  doc->Walk([&](Node* n, bool) {
    if (n->Type == NodeType::Paragraph || n->Type == NodeType::Heading) {
      found = n;
      return WalkStop;
    }
    return WalkNext;
  });
  return found;
}

// The inline nodes of the first paragraph or heading of `md`, in the one-line form.
inline std::string inlines(std::string_view md) {
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  Node* block = firstTextBlock(p->Parse(md));
  std::string out;
  if (block != nullptr) appendInlines(out, block);
  return out;
}

// The scanner alone on `data`, as the inline phase calls it for one paragraph's content.
inline std::string scan(std::string_view data) {
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  Node* para = p->tree.NewNode(NodeType::Paragraph);
  parseInline(*p, para, data);
  std::string out;
  appendInlines(out, para);
  return out;
}

// The whole tree of `md`, dumped.
inline std::string tree(std::string_view md) {
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  return dump::Tree(p->Parse(md));
}

inline std::string render(std::string_view md) {
  return Run(md, {WithNoExtensions()});
}

// A row of a table of paragraphs and the one-line form of their inline nodes.
struct InlineCase {
  const char* name;
  std::string_view md;
  std::string_view want;
};

inline void runCases(const std::vector<InlineCase>& cases) {
  for (const InlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inlines(c.md), c.want);
  }
}

}  // namespace tarnwick::testing
