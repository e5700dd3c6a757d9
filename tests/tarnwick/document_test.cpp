// Parse and Render: the tree a caller gets, what it owns, and that rendering it writes what Run
// writes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tarnwick/document.h"
#include "tarnwick/html.h"

namespace tarnwick {
namespace {

std::string renderNoExtensions(const Document& d) {
  HTMLRenderer r{HTMLRendererParameters{}};
  return Render(d, r);
}

TEST(Parse, RenderedTreeIsWhatRunWrites) {
  const std::vector<std::string> documents = {
      "",
      "Hello *world*\n",
      "[a]\n\n[a]: /url \"title\"\n",
      "- a\n- b\n\n  c\n- d\n",
      "> quote\n>\n> - item\n\n    code\n",
      "<div>\n*raw*\n</div>\n\n<span>x</span> & y\n",
      "# Heading\n\nSetext\n===\n\n***\n",
  };
  for (const std::string& md : documents) {
    EXPECT_EQ(renderNoExtensions(Parse(md, {WithNoExtensions()})),
              tarnwick::Run(md, {WithNoExtensions()}))
        << md;
    HTMLRendererParameters defaults;
    defaults.Flags = kDefaultHTMLFlags;
    HTMLRenderer r(defaults);
    EXPECT_EQ(Render(Parse(md), r), tarnwick::Run(md)) << md;
  }
}

// The nodes view the document's own copy of the input, which lives as long as the document,
// wherever it is moved: the sanitizer builds catch a view of freed bytes here.
TEST(Parse, DocumentOwnsTheBytesItsNodesView) {
  Document moved = [] {
    std::string md = "[link](/dest \"title\") and text\n";
    Document d = Parse(md);
    md.assign(md.size(), 'x');
    return d;
  }();
  Document d = std::move(moved);
  EXPECT_EQ(moved.Root(), nullptr);
  std::string seen;
  d.Walk([&](Node* n, bool entering) {
    if (entering && n->Type == NodeType::Link) {
      seen += std::string(n->Destination()) + "|" + std::string(n->Title().value_or("-")) + "|";
    }
    if (entering && n->Type == NodeType::Text) seen += std::string(n->Literal) + "|";
    return WalkNext;
  });
  EXPECT_EQ(seen, "|/dest|title|link| and text|");  // an empty text opens the paragraph
  EXPECT_EQ(d.Root()->Type, NodeType::Document);
}

TEST(Parse, WalkHonoursSkipAndStop) {
  const Document d = Parse("*a* b\n\nc\n", {WithNoExtensions()});
  std::string visits;
  d.Walk([&](Node* n, bool entering) {
    visits += std::string(String(n->Type)) + (entering ? "+ " : "- ");
    if (n->Type == NodeType::Emph) return WalkSkip;
    return n->Type == NodeType::Text && n->Literal == " b" ? WalkStop : WalkNext;
  });
  EXPECT_EQ(visits, "Document+ Paragraph+ Text+ Emph+ Text+ ");
}

}  // namespace
}  // namespace tarnwick
