// The Markdown engine's entry points: the parser `Markdown`, its options, the `Renderer`
// interface and `Run`, which parses a document and renders it in one call. Reference
// definitions, which the parser collects while it reads blocks, are declared here too.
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

// A link reference definition, stored under its lower-cased label.
struct reference {
  std::string_view link;
  std::string_view title;
  int noteID = 0;
  bool hasBlock = false;
  Node* footnote = nullptr;
  std::string_view text;

  // {link: "...", title: "...", text: "...", noteID: 0, hasBlock: false}
  std::string String() const;
};

// Takes the blocks of a document as the block phase finishes them, so that they can be written
// and let go before the rest is read. It is handed the blocks of the `block` call at
// `Markdown::streamedNesting`, which fills a container it has already been shown.
class BlockSink {
 public:
  virtual ~BlockSink() = default;
  // The blocks attached to the container since the last call are finished.
  virtual void blocksDone() = 0;
  // A quote among those blocks is shown before its content is read, and after.
  virtual void quoteOpened(Node* quote) = 0;
  virtual void quoteClosed(Node* quote) = 0;
  // So is a list, which hands over each item as it is read. A list is taken to be tight until
  // an item shows otherwise; then the items handed over so far are taken back, to be read and
  // handed over again.
  virtual void listOpened(Node* list) = 0;
  // Its item is shown when made, before its content is read; `itemParsed` follows that, and
  // `itemDone` follows when the list has taken the item.
  virtual void itemOpened(Node* item) = 0;
  virtual void itemParsed(Node* item) = 0;
  virtual void itemDone(Node* item) = 0;
  virtual void listTurnedLoose(Node* list) = 0;
  virtual void listClosed(Node* list) = 0;
};

// The parser, one per document.
struct Markdown {
  std::shared_ptr<Renderer> renderer;
  std::unordered_map<std::string, reference> refs;
  std::array<inlineParser, 256> inlineCallback{};
  Extensions extensions = 0;
  int nesting = 0;
  int maxNesting = 16;
  bool insideLink = false;
  Node* doc = nullptr;
  Node* tip = nullptr;

  // Owns the nodes and the working buffers (quote and list-item text) that nodes view.
  Tree tree;
  // When set, the block phase hands its finished blocks here as it goes: those of the `block`
  // call at the nesting `streamedNesting` (0: none).
  BlockSink* blockSink = nullptr;
  int streamedNesting = 0;
  // The deepest `nesting` that `block` has reached since it was last reset.
  int deepestNesting = 0;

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
  // Scans without `blockScans`, exactly as first written; tests compare the two.
  bool plainBlockScans = false;
  // --- end block-side ---

  // --- Inline-side scan memory and the reference-expansion budget (owned by inline.cpp) ---
  // What the inline scans of the paragraph being parsed have learnt (bracket matches, the
  // next closer of each kind, ...), so that an opener that fails does not make the next one
  // rescan the same bytes. Built by each top-level parseInline call, dropped when it returns.
  std::shared_ptr<struct InlineScanMemory> inlineScans;
  // Scans without `inlineScans`, exactly as first written; tests compare the two.
  bool plainInlineScans = false;
  // Paragraphs shorter than this are scanned plainly: building the memory costs more than
  // rescanning so few bytes, whatever they hold. So are paragraphs with at most
  // `plainScanOpeners` bytes that start a forward scan: each such scan reads at most the rest
  // of the paragraph, so few of them cost less than building the memory, which reads all of it
  // once per kind of scan. Ordinary prose is nearly all such paragraphs. Tests set both to 0
  // to exercise the memory.
  std::size_t rememberScansFrom = 64;
  std::size_t plainScanOpeners = 24;
  // Bumped by each stored definition, so that the inline side's index of `refs` knows when
  // it is stale.
  std::size_t refsVersion = 0;
  // The entries of `refs` in the order they were first defined (a map's entries stay put as it
  // grows), which is also about the order of their memory: walking them so is cache-friendly,
  // walking the map itself is not.
  std::vector<const std::pair<const std::string, reference>*> refsInOrder;
  // Length of the document, set by Parse. Reference links and images may take at most
  // max(16 x inputSize, 1 MiB) bytes (destination plus title, counted at each use, in
  // document order) from their definitions; a use past that does not resolve.
  std::size_t inputSize = 0;
  std::size_t refBytesUsed = 0;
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

// Reference definitions.
struct linkRefPositions {
  std::size_t linkOffset = 0, linkEnd = 0, titleOffset = 0, titleEnd = 0, lineEnd = 0;
};
// Records a definition starting at `data` and returns the position of the line end that closes
// it, or 0 when no definition starts there.
std::size_t isReference(Markdown& p, std::string_view data, int tabSize);
linkRefPositions scanLinkRef(Markdown& p, std::string_view data, std::size_t i);
// The definition for a label (lower-cased the same way as the keys), or nullptr.
const reference* getRef(Markdown& p, std::string_view refid);

}  // namespace tarnwick
