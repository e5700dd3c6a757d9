// The Markdown engine's entry points: the parser `Markdown`, its options, the `Renderer`
// interface and `Run`, which parses a document and renders it in one call. Reference
// definitions, which the parser collects while it reads blocks, are in references.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pagewright_keywarden/version.h"
#include "tarnwick/node.h"
#include "tarnwick/references.h"

namespace tarnwick {

// Optional syntax features, one bit each. This engine implements the core syntax only; the
// bits are kept so that callers can state what they ask for.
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
inline constexpr Extensions ExtFootnotes = 0x400;
inline constexpr Extensions ExtBlocksInterruptParagraphs = 0x800;
inline constexpr Extensions ExtExplicitHeadingIDs = 0x1000;
inline constexpr Extensions ExtTitleBlock = 0x2000;
inline constexpr Extensions ExtAutoHeadingIDs = 0x4000;
inline constexpr Extensions ExtBackslashBreaks = 0x8000;
inline constexpr Extensions ExtDefinitionLists = 0x10000;

// The set `Run` starts from before the caller's options apply.
inline constexpr Extensions kDefaultExtensions = 0x190BE;

// Writes a document tree; `Run` calls RenderHeader, RenderNode for every visit of the walk,
// then RenderFooter, always with the same output buffer.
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

Option WithRenderer(std::shared_ptr<Renderer> r);
Option WithExtensions(Extensions e);
// Extension set 0 and a new HTML renderer with empty parameters and flags 0.
Option WithNoExtensions();

// Parses `input` and renders it with the parser's renderer; the caller's options apply after
// the defaults (an HTML renderer with flags 0x7A00 and extension set 0x190BE).
std::string Run(std::string_view input, const std::vector<Option>& opts = {});

// What an inline handler found: the bytes it consumed from its offset (0: nothing starts
// there) and at most one node.
struct InlineResult {
  std::size_t consumed = 0;
  Node* node = nullptr;
};

// An inline handler: the whole text being scanned and the offset of the byte that selected it.
using inlineParser = InlineResult (*)(Markdown& p, std::string_view data, std::size_t offset);

// The parser, one per document.
struct Markdown {
  std::shared_ptr<Renderer> renderer;
  References refs;
  std::array<inlineParser, 256> inlineCallback{};
  Extensions extensions = 0;
  int nesting = 0;
  int maxNesting = 16;
  bool insideLink = false;
  Node* doc = nullptr;
  Node* tip = nullptr;

  // Owns the nodes and the working buffers (quote and list-item text) that nodes view.
  Tree tree;

  // --- Block-side scan memory (owned by block.cpp) ---
  // What the forward scans of the HTML-block tests (a block's closing tag, a comment's "-->")
  // found, so that the many block starts of one buffer do not each rescan its rest. One slot
  // per nesting level of `block`, since each level parses one buffer at a time. Entries are
  // keyed by the buffer's end address, which is sound because the bytes a parser reads stay
  // alive and unchanged while it lives (its nodes view them).
  struct blockScanHorizon {
    const char* end = nullptr;    // end of the scanned buffer; the entry holds only for it
    const char* from = nullptr;   // the scan looked at every candidate from here on
    const char* found = nullptr;  // the first match at or after `from`; nullptr: none
  };
  struct blockScanLevel {
    blockScanHorizon comment;
    std::array<blockScanHorizon, 38> closer;  // one per block tag
  };
  std::array<blockScanLevel, 17> blockScans{};
  // --- end block-side ---

  // --- Inline-side scan memory (owned by inline.cpp) ---
  // What the inline scans of the paragraph being parsed have seen (bracket matches, the next
  // closer of each kind, ...), so that an opener that fails does not make the next one rescan
  // the same bytes. Filled as the scans of each top-level parseInline call walk, dropped when
  // it returns.
  std::shared_ptr<struct InlineScanMemory> inlineScans;
  // When set, a top-level parseInline call hands its block here each time the children it has
  // appended so far are complete (after each construct and after the closing text), so that
  // they can be written and let go before the rest of a long paragraph is parsed. The callee
  // may unlink those children.
  std::function<void(Node* block)> inlineChildrenDone;
  // --- end inline-side ---

  // Block phase, then inline phase; returns the Document. Call once. `input` must outlive
  // the parser.
  Node* Parse(std::string_view input);
  // The two phases on their own: the blocks of the whole input, and the inline nodes of every
  // paragraph and heading below `root`.
  Node* parseBlocks(std::string_view input);
  void parseInlines(Node* root);

  // Parses `data` as a sequence of blocks under the tip.
  void block(std::string_view data);
  // Attaches a new block below the nearest tip that may hold it; it becomes the tip.
  Node* addBlock(NodeType typ, std::string_view content);
  Node* addChild(NodeType typ);
  Node* addExistingChild(Node* node);
  // Moves the tip to the parent of `node` (closing it and everything below it).
  void closeBlock(Node* node);
};

std::unique_ptr<Markdown> New(const std::vector<Option>& opts);

}  // namespace tarnwick
