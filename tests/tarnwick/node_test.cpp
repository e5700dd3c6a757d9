// The document tree: linking, the walk's visits and the debugging string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnwick/node.h"

namespace tarnwick {
namespace {

std::vector<std::string> visits(Node* root, WalkStatus (*policy)(Node*, bool) = nullptr) {
  std::vector<std::string> seen;
  root->Walk([&](Node* n, bool entering) {
    seen.push_back(std::string(String(n->Type)) + (entering ? "+" : "-"));
    return policy != nullptr ? policy(n, entering) : WalkNext;
  });
  return seen;
}

using V = std::vector<std::string>;

TEST(Walk, EmptyDocumentIsVisitedTwice) {
  Tree t;
  EXPECT_EQ(visits(t.NewNode(NodeType::Document)), (V{"Document+", "Document-"}));
}

TEST(Walk, LeafIsVisitedOnce) {
  Tree t;
  Node* leaf = t.NewNode(NodeType::Text);
  Node* para = t.NewNode(NodeType::Paragraph);
  para->AppendChild(leaf);
  EXPECT_EQ(visits(leaf), (V{"Text+"}));
  EXPECT_EQ(visits(para), (V{"Paragraph+", "Text+", "Paragraph-"}));
}

TEST(Walk, SkipLeavesOutChildrenAndTheLeavingVisit) {
  Tree t;
  Node* doc = t.NewNode(NodeType::Document);
  Node* list = t.NewNode(NodeType::List);
  Node* item = t.NewNode(NodeType::Item);
  Node* para = t.NewNode(NodeType::Paragraph);
  doc->AppendChild(list);
  list->AppendChild(item);
  doc->AppendChild(para);
  auto skipLists = [](Node* n, bool) { return n->Type == NodeType::List ? WalkSkip : WalkNext; };
  EXPECT_EQ(visits(doc, skipLists),
            (V{"Document+", "List+", "Paragraph+", "Paragraph-", "Document-"}));

  // Skipping the last child goes on with the parent's leaving visit.
  para->Unlink();
  EXPECT_EQ(visits(doc, skipLists), (V{"Document+", "List+", "Document-"}));
}

TEST(Walk, StopEndsAtOnceAndSkipOnLeafActsAsNext) {
  Tree t;
  Node* para = t.NewNode(NodeType::Paragraph);
  para->AppendChild(t.NewNode(NodeType::Text));
  para->AppendChild(t.NewNode(NodeType::Code));
  auto stopAtCode = [](Node* n, bool) { return n->Type == NodeType::Code ? WalkStop : WalkSkip; };
  // WalkSkip on the entering Paragraph leaves out everything; on the Text leaf it acts as next.
  EXPECT_EQ(visits(para, stopAtCode), (V{"Paragraph+"}));
  auto skipLeaves = [](Node* n, bool) {
    return n->Type == NodeType::Code ? WalkStop : n->Type == NodeType::Text ? WalkSkip : WalkNext;
  };
  EXPECT_EQ(visits(para, skipLeaves), (V{"Paragraph+", "Text+", "Code+"}));
}

TEST(Walk, ChildrenAppendedOnEnteringAreVisitedNext) {
  Tree t;
  Node* doc = t.NewNode(NodeType::Document);
  doc->AppendChild(t.NewNode(NodeType::Paragraph));
  std::vector<std::string> seen;
  doc->Walk([&](Node* n, bool entering) {
    seen.push_back(std::string(String(n->Type)) + (entering ? "+" : "-"));
    if (n->Type == NodeType::Paragraph && entering) n->AppendChild(t.NewNode(NodeType::Text));
    return WalkNext;
  });
  EXPECT_EQ(seen, (V{"Document+", "Paragraph+", "Text+", "Paragraph-", "Document-"}));
}

TEST(Walk, DeepTreeNeedsNoRecursion) {
  Tree t;
  Node* root = t.NewNode(NodeType::Document);
  Node* cur = root;
  for (int i = 0; i < 200000; ++i) {
    Node* q = t.NewNode(NodeType::BlockQuote);
    cur->AppendChild(q);
    cur = q;
  }
  std::size_t count = 0;
  root->Walk([&](Node*, bool) {
    ++count;
    return WalkNext;
  });
  EXPECT_EQ(count, 2u * 200001u);
}

// Nodes made after a mark are let go and their memory reused, across block boundaries (the
// large blocks are mappings of their own); nodes made before it stay as they were.
TEST(Tree, ReleaseForgetsOnlyWhatCameAfterTheMark) {
  Tree t;
  std::vector<Node*> kept;
  for (int i = 0; i < 1000; ++i) {
    kept.push_back(t.NewNode(NodeType::Text));
    kept.back()->Literal = "kept";
  }
  for (int round = 0; round < 3; ++round) {
    const Tree::Mark mark = t.Now();
    Node* first = nullptr;
    for (int i = 0; i < 100000; ++i) {
      Node* n = t.NewNode(NodeType::Emph);
      EXPECT_EQ(n->FirstChild, nullptr);
      EXPECT_TRUE(n->Literal.empty());
      n->Literal = "gone";
      if (first == nullptr) first = n;
    }
    t.Release(mark);
    // The next node takes the place of the first one let go.
    EXPECT_EQ(t.NewNode(NodeType::Text), first);
  }
  for (Node* n : kept)
    ASSERT_EQ(n->Literal, "kept");
}

TEST(AppendChild, MovingANodeRelinksItsOldNeighbours) {
  Tree t;
  Node* a = t.NewNode(NodeType::Paragraph);
  Node* b = t.NewNode(NodeType::Paragraph);
  Node* x = t.NewNode(NodeType::Text);
  Node* y = t.NewNode(NodeType::Text);
  Node* z = t.NewNode(NodeType::Text);
  a->AppendChild(x);
  a->AppendChild(y);
  a->AppendChild(z);
  b->AppendChild(y);
  EXPECT_EQ(a->FirstChild, x);
  EXPECT_EQ(x->Next, z);
  EXPECT_EQ(z->Prev, x);
  EXPECT_EQ(a->LastChild, z);
  EXPECT_EQ(y->Parent, b);
  EXPECT_EQ(y->Prev, nullptr);
  EXPECT_EQ(y->Next, nullptr);
  EXPECT_EQ(b->FirstChild, y);
  EXPECT_EQ(b->LastChild, y);

  b->AppendChild(x);  // the first child moves
  b->AppendChild(z);  // and then the last, leaving a empty
  EXPECT_EQ(a->FirstChild, nullptr);
  EXPECT_EQ(a->LastChild, nullptr);
  EXPECT_EQ(visits(b), (V{"Paragraph+", "Text+", "Text+", "Text+", "Paragraph-"}));
}

TEST(NodeString, CutsLiteralsLongerThanSixteenBytes) {
  Tree t;
  Node* n = t.NewNode(NodeType::Text);
  struct Case {
    std::string_view literal, want;
  } cases[] = {
      {"abc", "Text: 'abc'"},
      {"", "Text: ''"},
      {"0123456789abcdef", "Text: '0123456789abcdef'"},
      {"0123456789abcdefg", "Text: '0123456789abcdef...'"},
  };
  for (const Case& c : cases) {
    n->Literal = c.literal;
    EXPECT_EQ(n->String(), c.want);
  }
}

TEST(NodeTypeString, NamesAllTwentyFourKinds) {
  EXPECT_EQ(String(NodeType::Document), "Document");
  EXPECT_EQ(String(NodeType::HorizontalRule), "HorizontalRule");
  EXPECT_EQ(String(NodeType::HTMLSpan), "HTMLSpan");
  EXPECT_EQ(String(NodeType::TableRow), "TableRow");
  EXPECT_EQ(String(static_cast<NodeType>(24)), "");
}

TEST(Node, TitleAbsentDiffersFromEmpty) {
  Tree t;
  Node* img = t.NewNode(NodeType::Image);
  EXPECT_FALSE(img->Title.has_value());
  img->Title = std::string_view();
  EXPECT_TRUE(img->Title.has_value());
}

}  // namespace
}  // namespace tarnwick
