// The document tree: linking, the walk's visits, the per-kind data, the release of nodes
// and the debugging string.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarnwick/node.h"
#include "tarnwick/tree.h"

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

// A walk from a node inside a tree covers that node's subtree and never goes on to its
// siblings or up to its parent.
TEST(Walk, FromAnInnerNodeStaysInsideIt) {
  Tree t;
  Node* doc = t.NewNode(NodeType::Document);
  Node* quote = t.NewNode(NodeType::BlockQuote);
  Node* para = t.NewNode(NodeType::Paragraph);
  Node* rule = t.NewNode(NodeType::HorizontalRule);
  doc->AppendChild(quote);
  doc->AppendChild(rule);
  quote->AppendChild(para);
  para->AppendChild(t.NewNode(NodeType::Text));
  doc->AppendChild(t.NewNode(NodeType::CodeBlock));
  EXPECT_EQ(visits(quote), (V{"BlockQuote+", "Paragraph+", "Text+", "Paragraph-", "BlockQuote-"}));
  EXPECT_EQ(visits(rule), (V{"HorizontalRule+"}));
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

// Nodes and buffers made after a mark are let go and the nodes' memory reused, across block
// boundaries (the large blocks are mappings of their own); those made before it stay as they were.
TEST(Tree, ReleaseForgetsOnlyWhatCameAfterTheMark) {
  Tree t;
  std::vector<Node*> kept;
  for (int i = 0; i < 1000; ++i) {
    kept.push_back(t.NewNode(NodeType::Text));
    kept.back()->Literal = t.Keep("kept, in a buffer longer than a short string");
  }
  for (int round = 0; round < 3; ++round) {
    const Tree::Mark mark = t.Now();
    Node* first = nullptr;
    for (int i = 0; i < 100000; ++i) {
      Node* n = t.NewNode(NodeType::Link);
      EXPECT_EQ(n->FirstChild, nullptr);
      EXPECT_TRUE(n->Literal.empty());
      EXPECT_EQ(n->Title(), std::nullopt);
      n->Literal = t.Keep("gone, in a buffer longer than a short string");
      n->SetTitle("gone");
      if (first == nullptr) first = n;
    }
    t.Release(mark);
    // The next node takes the place of the first one let go, with nothing left of it.
    Node* next = t.NewNode(NodeType::Image);
    EXPECT_EQ(next, first);
    EXPECT_TRUE(next->Literal.empty());
    EXPECT_EQ(next->Title(), std::nullopt);
  }
  for (Node* n : kept)
    ASSERT_EQ(n->Literal, "kept, in a buffer longer than a short string");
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

TEST(Unlink, TakesTheWholeSubtreeOutAndLeavesTheRestWalkable) {
  Tree t;
  Node* doc = t.NewNode(NodeType::Document);
  Node* list = t.NewNode(NodeType::List);
  Node* item = t.NewNode(NodeType::Item);
  doc->AppendChild(t.NewNode(NodeType::Paragraph));
  doc->AppendChild(list);
  doc->AppendChild(t.NewNode(NodeType::HorizontalRule));
  list->AppendChild(item);
  list->Unlink();
  EXPECT_EQ(list->Parent, nullptr);
  EXPECT_EQ(list->Prev, nullptr);
  EXPECT_EQ(list->Next, nullptr);
  EXPECT_EQ(item->Parent, list);
  EXPECT_EQ(visits(doc),
            (V{"Document+", "Paragraph+", "Paragraph-", "HorizontalRule+", "Document-"}));
  EXPECT_EQ(visits(list), (V{"List+", "Item+", "Item-", "List-"}));
  // A node without a parent is left as it is.
  list->Unlink();
  EXPECT_EQ(visits(list), (V{"List+", "Item+", "Item-", "List-"}));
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

// The per-kind data shares one place in the node: a kind reads the values written to the
// fields it carries, and every other field keeps reading empty whatever is written to it.
TEST(Node, KindDataStaysWithTheKindsThatCarryIt) {
  Tree t;
  for (std::size_t i = 0; i < kNodeTypeCount; ++i) {
    const auto type = static_cast<NodeType>(i);
    SCOPED_TRACE(String(type));
    Node* n = t.NewNode(type);
    EXPECT_EQ(n->Level(), 0);
    EXPECT_EQ(n->ListFlags(), 0u);
    EXPECT_FALSE(n->Tight());
    EXPECT_EQ(n->BulletChar(), 0);
    EXPECT_EQ(n->Delimiter(), 0);
    EXPECT_EQ(n->Info(), "");
    EXPECT_EQ(n->Destination(), "");
    EXPECT_EQ(n->Title(), std::nullopt);

    n->SetLevel(3);
    n->SetListFlags(ListOrdered | ListItemLast);
    n->SetTight(true);
    n->SetBulletChar('-');
    n->SetDelimiter('.');
    n->SetInfo("go");
    n->SetDestination("/u");
    n->SetTitle("t");
    const bool heading = type == NodeType::Heading;
    const bool list = type == NodeType::List || type == NodeType::Item;
    const bool code = type == NodeType::CodeBlock;
    const bool link = type == NodeType::Link || type == NodeType::Image;
    EXPECT_EQ(n->Level(), heading ? 3 : 0);
    EXPECT_EQ(n->ListFlags(), list ? ListOrdered | ListItemLast : 0u);
    EXPECT_EQ(n->Tight(), list);
    EXPECT_EQ(n->BulletChar(), list ? '-' : 0);
    EXPECT_EQ(n->Delimiter(), list ? '.' : 0);
    EXPECT_EQ(n->Info(), code ? "go" : "");
    EXPECT_EQ(n->Destination(), link ? "/u" : "");
    EXPECT_EQ(n->Title(), link ? std::optional<std::string_view>("t") : std::nullopt);
  }
}

}  // namespace
}  // namespace tarnwick
