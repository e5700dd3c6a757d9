// The parser `Markdown`, one per document: its fields, the block and inline state it keeps while
// it parses, and `New`, which makes one from options. Internal to the engine (and its tests and
// tools); callers go through `Run` in markdown.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "tarnwick/markdown.h"
#include "tarnwick/node.h"
#include "tarnwick/references.h"
#include "tarnwick/tree.h"

namespace tarnwick {

// What an inline handler found: the bytes it consumed from its offset (0: nothing starts
// there) and at most one node.
struct InlineResult {
  std::size_t consumed = 0;
  Node* node = nullptr;
};

// An inline handler: the whole text being scanned and the offset of the byte that selected it.
using inlineParser = InlineResult (*)(Markdown& p, std::string_view data, std::size_t offset);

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
  // an item shows otherwise; then the items handed over so far may be taken back, to be read
  // and handed over again.
  virtual void listOpened(Node* list) = 0;
  // Its item is shown when made, before its content is read; `itemParsed` follows that, and
  // `itemDone` follows when the list has taken the item.
  virtual void itemOpened(Node* item) = 0;
  virtual void itemParsed(Node* item) = 0;
  virtual void itemDone(Node* item) = 0;
  // Whether the items handed over so far are to be read again.
  virtual bool listTurnedLoose(Node* list) = 0;
  virtual void listClosed(Node* list) = 0;
};

struct EmailRunMemory;

// The parser, one per document.
struct Markdown {
  std::shared_ptr<Renderer> renderer;
  References refs;
  // The handler of each byte that may start an inline construct (nullptr: none), indexed by the
  // byte. All parsers share one constant table, which saves copying 2 KB into each.
  const inlineParser* inlineCallback = nullptr;
  Extensions extensions = 0;
  int nesting = 0;
  int maxNesting = 16;
  bool insideLink = false;
  // Counts the paragraphs the inline scanner has begun, so that what a handler remembers of one
  // is not taken for the next at the same address.
  std::uint32_t inlineParagraphs = 0;
  // Where the text the inline scanner has not yet put into a node starts: no construct a
  // handler finds may start before it.
  const char* inlineTextStart = nullptr;
  // How many bytes before the byte that selected it the construct a handler returns starts at
  // (a handler that can tell a construct only at a byte inside it takes back that much of the
  // pending text); the scanner resets it. A field rather than a third member of InlineResult,
  // which is returned in registers while it has two.
  std::size_t inlineTakeBack = 0;
  // What the bare-link handlers found out about the runs of e-mail bytes (inlineext.cpp).
  std::shared_ptr<EmailRunMemory> emailRuns;
  Node* doc = nullptr;
  Node* tip = nullptr;

  // Footnote definitions and the notes referenced (footnotes.h); made at the first definition.
  std::shared_ptr<class Footnotes> footnotes;

  // Owns the nodes and the working buffers (quote and list-item text) that nodes view.
  Tree tree;
  // When set, the block phase hands its finished blocks here as it goes: those of the `block`
  // call at the nesting `streamedNesting` (0: none).
  BlockSink* blockSink = nullptr;
  int streamedNesting = 0;
  // The deepest `nesting` that `block` has reached since it was last reset.
  int deepestNesting = 0;
  // Every definition of the document is recorded already (by a first pass that read them all):
  // the readers of definitions consume them without recording them again.
  bool definitionsKnown = false;
  // Set while the first pass only collects definitions (collect.h): the readers of quotes and
  // items then leave unread the contents that hold no "]:", and the block phase stops before
  // the first block of the input past its last "]:" (`lastDefinitionMark`), since no
  // definition can start there.
  bool collecting = false;
  const char* lastDefinitionMark = nullptr;
  // The input that pass reads, and the first "]:" in it at or after `from` (nullptr: none):
  // the quotes and items read one after another ask whether they hold one, and a search of the
  // input that ran past an item answers for those after it (collect.h).
  struct definitionMarks {
    std::string_view input;
    const char* from = nullptr;
    const char* found = nullptr;
  };
  definitionMarks marks;

  // --- Block-side scan memory (owned by block.cpp) ---
  // What the forward scans of the HTML-block tests (a block's closing tag, a comment's "-->")
  // found, so that the many block starts of one buffer do not each rescan its rest. One slot
  // per nesting level of `block`, since each level parses one buffer at a time. Entries are
  // keyed by the buffer's end address, which is sound because the bytes a parser reads stay
  // alive and unchanged while it lives (its nodes view them). A level's slot is made when its
  // first HTML block is tried (`scanLevel`): each is almost 1 KB, and most documents use none
  // or one, where zero-filling all of them made every parser 16 KB larger.
  struct blockScanHorizon {
    const char* end = nullptr;    // end of the scanned buffer; the entry holds only for it
    const char* from = nullptr;   // the scan looked at every candidate from here on
    const char* found = nullptr;  // the first match at or after `from`; nullptr: none
  };
  struct blockScanLevel {
    blockScanHorizon comment;
    std::array<blockScanHorizon, 38> closer;  // one per block tag (block.cpp checks the count)
  };
  std::vector<blockScanLevel> blockScans;
  // Forgets what the scans of the levels below the current one found: the buffers they
  // scanned are let go, and a new buffer may come back at the same address with other text.
  void forgetDeeperBlockScans();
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
