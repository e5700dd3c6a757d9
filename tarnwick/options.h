// What configures the engine, apart from the calls that use it: the extension bits, the
// `Renderer` interface and the `Option` type. A renderer of one's own needs this header and
// node.h, not the rest of the engine's face.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tarnwick/node.h"

namespace tarnwick {

// Optional syntax features, one bit each, all off in the core syntax (extension set 0). The
// syntax of each is written down beside its reader (for example footnotes.h, deflist.h,
// titleblock.h).
using Extensions = std::uint64_t;
inline constexpr Extensions ExtNoIntraWordEmphasis = 0x2;
inline constexpr Extensions ExtTables = 0x4;
inline constexpr Extensions ExtFencedCode = 0x8;
inline constexpr Extensions ExtBareLinks = 0x10;
inline constexpr Extensions ExtStrikethrough = 0x20;
inline constexpr Extensions ExtLooseHTMLBlocks = 0x40;
inline constexpr Extensions ExtHeadingSpace = 0x80;
inline constexpr Extensions ExtNewlineBreaks = 0x100;
inline constexpr Extensions ExtWideTabs = 0x200;
inline constexpr Extensions ExtFootnotes = 0x400;  // [^label] and [^label]: text
inline constexpr Extensions ExtBlocksInterruptParagraphs = 0x800;
inline constexpr Extensions ExtExplicitHeadingIDs = 0x1000;
inline constexpr Extensions ExtTitleBlock = 0x2000;  // "%" lines opening the document
inline constexpr Extensions ExtAutoHeadingIDs = 0x4000;
inline constexpr Extensions ExtBackslashBreaks = 0x8000;
inline constexpr Extensions ExtDefinitionLists = 0x10000;  // a term, then ": definition"

// The set `Run` starts from before the caller's options apply.
inline constexpr Extensions kDefaultExtensions = 0x190BE;

// Whether a renderer may write the leaving visit of a block of kind `t` differently when it ends
// an item (when the block's Next is none and its parent is an Item). The engine writes blocks as
// it reads them, so on the other visits a block's Next may not be made yet; these leaving visits
// it holds until it knows whether another block follows.
constexpr bool LeavesByWhatFollows(NodeType t) {
  return t == NodeType::Paragraph || t == NodeType::Heading || t == NodeType::List;
}

// Writes a document tree; `Run` calls RenderHeader, RenderNode for every visit of the walk,
// then RenderFooter, always with the same output buffer. A visit may read the node's parent,
// its children and the blocks before it; what follows a block only as LeavesByWhatFollows says.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void RenderFooter(std::string& w, Node* ast) = 0;
  virtual void RenderHeader(std::string& w, Node* ast) = 0;
  virtual WalkStatus RenderNode(std::string& w, Node* node, bool entering) = 0;
};

struct Markdown;

// Configures a parser under construction. Options are plain values: build them once, apply
// them to any number of parsers.
using Option = std::function<void(Markdown&)>;

}  // namespace tarnwick
