// The document tree: one record kind, `Node`, for every block and inline element, linked to its
// parent, children and siblings by plain pointers, and owned by the parser's arena (tree.h).
// Byte fields are views into the input or into working buffers that the arena keeps alive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

enum class NodeType : std::int64_t {
  Document,
  BlockQuote,
  List,
  Item,
  Paragraph,
  Heading,
  HorizontalRule,
  Emph,
  Strong,
  Del,
  Link,
  Image,
  Text,
  HTMLBlock,
  CodeBlock,
  Softbreak,
  Hardbreak,
  Code,
  HTMLSpan,
  Table,
  TableCell,
  TableHead,
  TableBody,
  TableRow,
};

inline constexpr std::size_t kNodeTypeCount = 24;

// The kind's name, or "" for a value outside the 24 kinds.
std::string_view String(NodeType t);

// True for the kinds that can have children (visited twice by the walk).
inline bool IsContainer(NodeType t) {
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

// True for the kinds whose raw text (`content`) the inline phase parses into children.
inline bool HoldsInlines(NodeType t) {
  // One test of a mask: the writer asks this of every node it visits.
  constexpr std::uint64_t kinds = std::uint64_t{1} << static_cast<int>(NodeType::Paragraph) |
                                  std::uint64_t{1} << static_cast<int>(NodeType::Heading) |
                                  std::uint64_t{1} << static_cast<int>(NodeType::TableCell);
  return ((kinds >> (static_cast<std::uint64_t>(t) & 63)) & 1) != 0;
}

// The list bit set of `ListData::ListFlags`.
using ListType = std::uint64_t;
inline constexpr ListType ListOrdered = 1;
inline constexpr ListType ListDefinition = 2;
inline constexpr ListType ListTerm = 4;
inline constexpr ListType ListItemHasBlock = 8;
inline constexpr ListType ListItemFirst = 16;
inline constexpr ListType ListItemLast = 32;

// The data that only some kinds carry, one record per group of kinds. A node holds the record
// of its own kind alone; see Node.

struct HeadingData {
  int Level = 0;
  bool IsTitleblock = false;   // the document's title block
  std::string_view HeadingID;  // written as the heading's id; empty: none
};

// Of a List or an Item.
struct ListData {
  ListType ListFlags = 0;
  bool Tight = false;
  char BulletChar = 0;
  char Delimiter = 0;
  bool IsFootnotesList = false;  // the list of footnotes at the end of the document
};

struct CodeBlockData {
  std::string_view Info;  // the info string of a fenced block; empty for an indented one
  bool IsFenced = false;
};

// How a table column's cells are aligned.
enum class CellAlign : std::uint8_t { None, Left, Center, Right };

// Of a TableCell.
struct TableCellData {
  CellAlign Align = CellAlign::None;
  bool IsHeader = false;
};

// Of a Link or an Image.
// The title is held as bytes and a flag rather than as an optional, whose padding would leave
// no room for the note number within the size of the other kinds' data. The flag is as wide as
// the number so that the record has no padding: a new node's data is then all zero bytes
// whatever its kind, and is made with the same few stores.
struct LinkData {
  std::string_view Destination;
  std::string_view title;
  std::int32_t hasTitle;  // absent (0) differs from present-but-empty
  std::int32_t NoteID;    // of a footnote reference: the note's number, from 1; else 0
};

struct Node;

enum WalkStatus : std::int64_t { WalkNext = 0, WalkSkip = 1, WalkStop = 2 };

using NodeVisitor = std::function<WalkStatus(Node* node, bool entering)>;

struct Node {
  explicit Node(NodeType type) : Type(type), data_(emptyDataOf(type)) {}

  NodeType Type;  // fixed once the node is made: it tells which kind data the node holds
  Node* Parent = nullptr;
  Node* FirstChild = nullptr;
  Node* LastChild = nullptr;
  Node* Prev = nullptr;
  Node* Next = nullptr;
  std::string_view Literal;
  // Raw text of a Paragraph, Heading or TableCell awaiting the inline phase; empty in a finished
  // tree.
  std::string_view content;

  // The data of the node's kind. A kind without the field reads its empty value (0, false, no
  // bytes, absent) and ignores writes, so a reader never has to check the kind first.
  int Level() const { return heading().Level; }
  ListType ListFlags() const { return list().ListFlags; }
  bool Tight() const { return list().Tight; }
  char BulletChar() const { return list().BulletChar; }
  char Delimiter() const { return list().Delimiter; }
  std::string_view HeadingID() const { return heading().HeadingID; }
  std::string_view Info() const { return codeBlock().Info; }
  bool IsFenced() const { return codeBlock().IsFenced; }
  CellAlign Align() const { return tableCell().Align; }
  bool IsHeader() const { return tableCell().IsHeader; }
  std::string_view Destination() const { return link().Destination; }
  std::optional<std::string_view> Title() const {
    return link().hasTitle != 0 ? std::optional<std::string_view>(link().title) : std::nullopt;
  }
  bool IsTitleblock() const { return heading().IsTitleblock; }
  bool IsFootnotesList() const { return list().IsFootnotesList; }
  // Of a footnote's item: the note's label as written. An item has no literal of its own, so
  // the label is kept there, which spares every list and item node 16 bytes.
  std::string_view RefLink() const { return Type == NodeType::Item ? Literal : std::string_view(); }
  int NoteID() const { return link().NoteID; }

  void SetLevel(int level) {
    if (Type == NodeType::Heading) data_.heading.Level = level;
  }
  void SetHeadingID(std::string_view id) {
    if (Type == NodeType::Heading) data_.heading.HeadingID = id;
  }
  void SetListFlags(ListType flags) {
    if (carriesList()) data_.list.ListFlags = flags;
  }
  void SetTight(bool tight) {
    if (carriesList()) data_.list.Tight = tight;
  }
  void SetBulletChar(char bullet) {
    if (carriesList()) data_.list.BulletChar = bullet;
  }
  void SetDelimiter(char delimiter) {
    if (carriesList()) data_.list.Delimiter = delimiter;
  }
  void SetInfo(std::string_view info) {
    if (Type == NodeType::CodeBlock) data_.codeBlock.Info = info;
  }
  void SetFenced(bool fenced) {
    if (Type == NodeType::CodeBlock) data_.codeBlock.IsFenced = fenced;
  }
  void SetCell(CellAlign align, bool header) {
    if (Type == NodeType::TableCell) data_.tableCell = {align, header};
  }
  void SetDestination(std::string_view destination) {
    if (carriesLink()) data_.link.Destination = destination;
  }
  void SetTitle(std::optional<std::string_view> title) {
    if (!carriesLink()) return;
    data_.link.hasTitle = title.has_value() ? 1 : 0;
    data_.link.title = title.value_or(std::string_view());
  }
  void SetIsTitleblock(bool titleblock) {
    if (Type == NodeType::Heading) data_.heading.IsTitleblock = titleblock;
  }
  void SetIsFootnotesList(bool footnotes) {
    if (carriesList()) data_.list.IsFootnotesList = footnotes;
  }
  void SetRefLink(std::string_view label) {
    if (Type == NodeType::Item) Literal = label;
  }
  void SetNoteID(int id) {
    if (carriesLink()) data_.link.NoteID = id;
  }

  // Unlinks `child` from wherever it is, then makes it this node's last child.
  // In line: the parser appends every node it makes, nearly all of them new and linked nowhere,
  // which need no unlinking. 10 MB of documents take 903.9 M instructions so, 910.9 M with a call
  // to unlink each (callgrind).
  void AppendChild(Node* child) {
    if (child->Parent != nullptr || child->Prev != nullptr || child->Next != nullptr) {
      child->Unlink();
    }
    child->Parent = this;
    if (LastChild != nullptr) {
      LastChild->Next = child;
      child->Prev = LastChild;
    } else {
      FirstChild = child;
    }
    LastChild = child;
  }
  // Takes this node out of its parent's children; its own children stay with it.
  void Unlink();
  // Depth-first walk from this node with entering and leaving visits.
  void Walk(const NodeVisitor& visitor);
  // "Name: 'literal'" for debugging; literals over 16 bytes are cut and marked "...".
  std::string String() const;

 private:
  // No two records are used by one kind, so they share their bytes; `Type` tells which one
  // is live, and it never changes after the node is made.
  union KindData {
    char none;
    HeadingData heading;
    ListData list;
    CodeBlockData codeBlock;
    LinkData link;
    TableCellData tableCell;
  };
  static KindData emptyDataOf(NodeType type) {
    switch (type) {
      case NodeType::Heading:
        return {.heading = {}};
      case NodeType::List:
      case NodeType::Item:
        return {.list = {}};
      case NodeType::CodeBlock:
        return {.codeBlock = {}};
      case NodeType::Link:
      case NodeType::Image:
        return {.link = {}};
      case NodeType::TableCell:
        return {.tableCell = {}};
      default:
        return {.none = 0};
    }
  }

  bool carriesList() const { return Type == NodeType::List || Type == NodeType::Item; }
  bool carriesLink() const { return Type == NodeType::Link || Type == NodeType::Image; }

  static constexpr HeadingData noHeading{};
  static constexpr ListData noList{};
  static constexpr CodeBlockData noCodeBlock{};
  static constexpr LinkData noLink{};
  static constexpr TableCellData noTableCell{};
  const HeadingData& heading() const {
    return Type == NodeType::Heading ? data_.heading : noHeading;
  }
  const ListData& list() const { return carriesList() ? data_.list : noList; }
  const CodeBlockData& codeBlock() const {
    return Type == NodeType::CodeBlock ? data_.codeBlock : noCodeBlock;
  }
  const LinkData& link() const { return carriesLink() ? data_.link : noLink; }
  const TableCellData& tableCell() const {
    return Type == NodeType::TableCell ? data_.tableCell : noTableCell;
  }

  KindData data_;
};

// A document of short lines holds millions of nodes (10 MB of "- a" lines make nearly eight
// million: an item, a paragraph and a text each), so the node's size sets most of the
// engine's memory: 240 bytes with every kind's fields in every node, 120 with them shared.
static_assert(sizeof(Node) <= 128, "nodes are most of the memory of a document of short lines");

// The depth-first walk of Node::Walk, for a visitor the compiler can see: the engine's own
// walks call it directly, which spares a call through std::function at every visit.
template <class Visitor>
void WalkWith(Node* root, Visitor&& visitor) {
  Node* current = root;
  bool entering = true;
  while (current != nullptr) {
    const WalkStatus status = visitor(current, entering);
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

}  // namespace tarnwick
