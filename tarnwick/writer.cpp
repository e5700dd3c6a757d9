// The block-by-block writer: the parser's block phase hands it each block as it is finished
// (BlockSink), it writes the block with the renderer, parsing the block's inline nodes as it
// goes, and lets it go.
#include "tarnwick/writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tarnwick/footnotes.h"
#include "tarnwick/html.h"
#include "tarnwick/inline.h"
#include "tarnwick/parser.h"

namespace tarnwick {

namespace {

// Renders as Run's walk of the whole tree does, but parses the inline nodes of a paragraph or
// heading only when the walk reaches it, writes them as soon as each is complete and lets them
// go, so that no document, however long its paragraphs, holds many inline nodes at once. The
// inline phase still runs in document order, and the renderer only looks at the node it writes,
// its ancestors and its block-level neighbours, none of which change meanwhile.
//
// The document is also written as the block phase reads it. The blocks of the document, and of the
// quotes and items in it at any depth, are written one by one as they are finished, and so are the
// items of the lists among them (as those of a tight list until the list shows it is loose, see
// `list`), and let go a few hundred nodes at a time. So the nodes alive at once are those of one
// block, the containers around it and a few hundred more. Where the blocks let go stood, a copy of
// the last one, without children, stays: the renderer looks at the kind of a block's predecessor,
// and the last block of an item is left only once it is known whether another follows. A paragraph
// may use a definition that comes later: a document that may hold one has them collected first
// (collect.h).
//
// Given a sink, it hands the output over whenever a block is done and enough of it is final.
class BlockByBlock : public BlockSink {
 public:
  BlockByBlock(Markdown& p, std::string& out, const OutputSink* sink, std::size_t minPiece)
      : p_(p),
        r_(*p.renderer),
        html_(dynamic_cast<HTMLRenderer*>(&r_)),
        out_(out),
        sink_(sink),
        minPiece_(minPiece) {
    frames_.reserve(2 * static_cast<std::size_t>(p.maxNesting) + 2);  // no frame ever moves
  }

  void render(std::string_view input) {
    largestPiece_ = std::max(kLargePiece, input.size() / 4);
    if (sink_ != nullptr) roomFrom_ = largestPiece_;
    Node* ast = p_.doc;
    p_.inlineChildrenDone = [this](Node* block) { writeAndForget(block); };
    r_.RenderHeader(out_, ast);
    // A skipped document writes nothing of its blocks: they need not be read.
    if (visit(ast, true) == WalkNext) {
      open(ast);
      p_.blockSink = this;
      p_.streamedNesting = 1;
      p_.parseBlocks(input);
      p_.blockSink = nullptr;
      p_.streamedNesting = 0;
      writeFootnotes();
      if (!stopped_) visit(ast, false);
    }
    p_.inlineChildrenDone = nullptr;
    r_.RenderFooter(out_, ast);
  }

  // The list of notes, after the document's blocks, an item at a time: the notes an item
  // references are numbered as it is written, and their items follow. The notes' texts were
  // not read with the document: definitions in them are recorded as they are read.
  void writeFootnotes() {
    Node* list = addFootnotesList(p_);
    if (list == nullptr || stopped_ || visit(list, true) != WalkNext) return;
    p_.definitionsKnown = false;
    // The items written are let go as those of a list are: the next item only asks whether one
    // came before it.
    StandIn written;
    written.before = p_.tree.Now();
    for (std::size_t i = 0; !stopped_; ++i) {
      Node* item = addFootnoteItem(p_, list, i);
      if (item == nullptr) break;
      write(item);
      if (worthLettingGo(written)) standIn(list, written);
      handOver();
    }
    visit(list, false);
  }

  void blocksDone() override {
    Frame& f = frames_.back();
    Node* last = f.container->LastChild;
    if (last == nullptr || last == f.blocks.node) return;  // nothing new
    writeNew(f, nullptr);
    f.shown = nullptr;
    if (worthLettingGo(f.blocks)) standIn(f);
    handOver();
  }

  void quoteOpened(Node* quote) override {
    Frame& f = frames_.back();
    writeNew(f, quote);
    f.shown = quote;
    if (visit(quote, true) != WalkNext) return;
    open(quote);
    p_.streamedNesting = p_.nesting + 1;
  }

  void quoteClosed(Node* quote) override {
    if (frames_.back().container != quote) return;  // its visit skipped it
    frames_.pop_back();
    p_.streamedNesting = p_.nesting;
    visit(quote, false);
  }

  void listOpened(Node* list) override {
    Frame& f = frames_.back();
    writeNew(f, list);
    f.shown = list;
    f.writingList = visit(list, true) == WalkNext;
    f.items = StandIn();
    f.items.before = p_.tree.Now();
    f.itemsAt = out_.size();
    f.chargedAt = p_.refs.charged();
    if (html_ != nullptr) f.footnotesAt = html_->FootnoteRefsMark();
    f.listMayBeCut = true;
    ++listsThatMayBeCut_;
  }

  void itemOpened(Node* item) override {
    Frame& f = frames_.back();
    if (!f.writingList || f.shown != item->Parent || stopped_) return;
    f.itemEntered = item;
    f.itemLeft = visit(item, true) == WalkNext;  // skipped, it has no children and no leaving
    if (!f.itemLeft) return;
    open(item);
    p_.streamedNesting = p_.nesting + 1;
  }

  void itemParsed(Node* item) override {
    Frame& f = frames_.back();
    if (f.container != item) return;  // not written as it is read
    writeNew(f, nullptr);
    if (f.leaving != nullptr) visit(f.leaving, false);  // the item ends: nothing follows it
    frames_.pop_back();
    p_.streamedNesting = p_.nesting;
  }

  void itemDone(Node* item) override {
    Frame& f = frames_.back();
    if (f.itemEntered == item) {
      if (f.itemLeft) visit(item, false);
    } else if (f.writingList) {
      write(item);
    }
    f.itemEntered = nullptr;
    if (worthLettingGo(f.items)) standIn(item->Parent, f.items);
    // The list has taken the item knowing whether it is loose: once it is, nothing is cut.
    if (!item->Parent->Tight()) listIsFinal(f);
    handOver();
  }

  // The items written so far go, nodes and output, and what their references took from the
  // budget comes back: they are written again. The first item writes nothing that depends on
  // what came before it, so the output can simply be cut back.
  bool listTurnedLoose(Node* list) override {
    Frame& f = frames_.back();
    if (f.writingList && !stopped_) out_.resize(f.itemsAt);
    p_.refs.rewind(f.chargedAt);
    if (html_ != nullptr) html_->ForgetFootnoteRefsAfter(f.footnotesAt);
    listIsFinal(f);  // a list turns loose once at most
    f.itemEntered = nullptr;
    standIn(list, f.items);
    list->FirstChild = nullptr;  // no stand-in: the first item has none before it
    list->LastChild = nullptr;
    return true;
  }

  void listClosed(Node* list) override {
    Frame& f = frames_.back();
    listIsFinal(f);
    // In an item, a list is left when it is known whether a block follows it.
    if (f.writingList && f.container->Type != NodeType::Item) visit(list, false);
  }

 private:
  // A childless copy of the last of the blocks written and let go, standing in for them.
  struct StandIn {
    Tree::Mark before;  // before the first of those blocks
    Node* node = nullptr;
    Tree::Mark after;  // right after `node`
  };

  // A container whose blocks are written as they are finished.
  struct Frame {
    Node* container = nullptr;
    StandIn blocks;
    Node* written = nullptr;      // its last block written, or entered
    Node* leaving = nullptr;      // that block, if its leaving visit is still to come
    Node* shown = nullptr;        // its quote or list being written as it is read
    bool writingList = false;     // that list's visit asked for its items
    StandIn items;                // of that list
    std::size_t itemsAt = 0;      // where the output of that list's items starts
    std::size_t chargedAt = 0;    // what references had taken from the budget before them
    std::size_t footnotesAt = 0;  // the footnote references written before them
    Node* itemEntered = nullptr;  // that list's item entered as it was read
    bool itemLeft = false;        // and whether to leave it
    bool listMayBeCut = false;    // that list is read as tight: its items' output may be cut
  };

  // Hands the output over when there is enough of it and all of it is final: only a list read
  // as tight cuts output back (listTurnedLoose), so none goes while one is open at any depth.
  // The renderer only appends to the output, so it may start again from empty.
  //
  // A piece that is a large part of the whole (a long list is held until it ends, a paragraph of
  // plain text is one node) would be sanitised beside the input and the page; all the output is
  // then kept to the end instead, where the input is given back first.
  void handOver() {
    if (sink_ == nullptr || listsThatMayBeCut_ > 0 || out_.size() < minPiece_ || keepAll_) return;
    if (out_.size() > largestPiece_) {
      keepAll_ = true;
      return;
    }
    (*sink_)(out_);
    // A piece far larger than most (a long list is held until it ends) leaves its memory to be
    // given back, not kept for pieces that fill a fraction of it.
    if (out_.size() >= kGiveBackAfter) {
      out_ = std::string();
      out_.reserve(2 * minPiece_);
    } else {
      out_.clear();
    }
  }
  static constexpr std::size_t kGiveBackAfter = 1 << 20;
  // No piece below this size is too large, whatever the input's size.
  static constexpr std::size_t kLargePiece = 1 << 20;

  void listIsFinal(Frame& f) {
    if (!f.listMayBeCut) return;
    f.listMayBeCut = false;
    if (--listsThatMayBeCut_ == 0 && html_ != nullptr) html_->KeepFootnoteRefs();
  }

  void open(Node* container) {
    Frame f;
    f.container = container;
    f.blocks.before = p_.tree.Now();
    frames_.push_back(f);
  }

  WalkStatus visit(Node* node, bool entering) {
    if (stopped_) return WalkStop;
    const WalkStatus status = r_.RenderNode(out_, node, entering);
    if (status == WalkStop) stopped_ = true;
    return status;
  }

  // Writes the blocks of the frame not written yet, up to `stop` or the last one; the quote or
  // list being read is written already but for its leaving visit. The last block of an item
  // is only entered: whether a block follows it is not known yet.
  void writeNew(Frame& f, const Node* stop) {
    Node* b = f.written != nullptr ? f.written->Next : f.container->FirstChild;
    if (b != nullptr && f.leaving != nullptr) {
      visit(f.leaving, false);  // a block follows the one left open
      f.leaving = nullptr;
    }
    const bool inItem = f.container->Type == NodeType::Item;
    for (; b != nullptr && b != stop; b = b->Next) {
      const bool holdLeave =
          inItem && b->Next == nullptr && stop == nullptr && LeavesByWhatFollows(b->Type);
      if (b != f.shown) {
        makeRoomFor(std::max(b->content.size(), b->Literal.size()));
        write(b, holdLeave ? b : nullptr);
        if (holdLeave && heldEntered_) f.leaving = b;  // a skipped block is not left
      } else if (inItem && b->Type == NodeType::List && f.writingList) {
        // A list being read, left here once it is known whether a block follows it.
        if (holdLeave) {
          f.leaving = b;
        } else {
          visit(b, false);
        }
      }
      f.written = b;
    }
  }

  // Writes a finished block and everything in it, but for the leaving visit of `held` if it is
  // the block. The inline parser runs as it would between the two phases, whatever depth the
  // block phase is at.
  void write(Node* block, Node* held = nullptr) {
    if (stopped_) return;
    const int nesting = p_.nesting;
    p_.nesting = 0;
    if (held == nullptr) {
      WalkWith(block, [this](Node* node, bool entering) { return visitBlock(node, entering); });
    } else {
      held_ = held;
      WalkWith(block, [this](Node* node, bool entering) {
        return node == held_ && !entering ? WalkNext : visitBlock(node, entering);
      });
      held_ = nullptr;
    }
    p_.nesting = nesting;
  }

  WalkStatus visitBlock(Node* node, bool entering) {
    if (!HoldsInlines(node->Type)) {
      const WalkStatus status = visit(node, entering);
      if (node == held_ && entering) heldEntered_ = status == WalkNext;
      return status;
    }
    // The block's visits and its children's are made here; the walk only moves on.
    const WalkStatus status = visit(node, true);
    writing_ = status == WalkNext;
    if (node == held_) heldEntered_ = writing_;
    mark_ = p_.tree.Now();
    parseInline(p_, node, node->content);
    node->content = {};
    if (writing_ && node != held_) visit(node, false);
    return stopped_ ? WalkStop : WalkSkip;
  }

  // Output that goes to a sink has room for a few pieces only. A block whose Markdown is as
  // long as a piece too large to hand over may be written into the output whole (a paragraph
  // of plain text is one node, one of brackets is held until it ends, a code or HTML block is
  // one text), and growing the output by doubling would copy it and hold the old and the new
  // copy at once. Room for its Markdown and half as much again is made before it instead: the
  // HTML of such a block is about as long as its Markdown. Room for more would be address space
  // never written (a limit such as ulimit -v counts it), and dense markup, which makes more,
  // mostly goes out in pieces as it is written.
  void makeRoomFor(std::size_t markdown) {
    if (markdown < roomFrom_) return;
    const std::size_t room = out_.size() + markdown + markdown / 2;
    if (room > out_.capacity()) out_.reserve(room);
  }

  // Writes the block's finished children, then unlinks them and reuses their memory. While
  // blocks are written as they are read, the few nodes of a short paragraph are left to go
  // with its block, which is let go soon after.
  void writeAndForget(Node* block) {
    if (writing_) {
      for (Node* child = block->FirstChild; child != nullptr; child = child->Next)
        WalkWith(child, [this](Node* node, bool entering) { return visit(node, entering); });
    }
    block->FirstChild = nullptr;
    block->LastChild = nullptr;
    if (frames_.empty() || p_.tree.MadeSince(mark_) >= Tree::kFewNodes) p_.tree.Release(mark_);
    handOver();  // a long paragraph goes out as it is written
  }

  // Whether to let go of the blocks written since `s` was last placed: once they hold a few
  // hundred nodes or any buffer. Letting go of each small block on its own would cost more
  // than writing it.
  bool worthLettingGo(const StandIn& s) const {
    return p_.tree.MadeSince(s.before) >= Tree::kFewNodes || p_.tree.Buffers() > s.before.buffers;
  }

  // Lets go of the written children of `parent` and leaves it, in their place, a bare node of
  // the kind of the last of them (the one it had already if that is of the same kind). The tip,
  // which was at or below that child, moves to `parent`, where the next block would climb to.
  void standIn(Node* parent, StandIn& s) {
    const NodeType kind = parent->LastChild->Type;
    const bool kept = s.node != nullptr && s.node->Type == kind;
    const Tree::Mark m = kept ? s.after : s.before;
    const bool buffersGo = p_.tree.Buffers() > m.buffers;
    p_.tree.Release(m);
    if (buffersGo) p_.forgetDeeperBlockScans();
    if (!kept) {
      s.node = p_.tree.NewNode(kind);
      s.after = p_.tree.Now();
    }
    s.node->Parent = parent;
    s.node->Next = nullptr;
    parent->FirstChild = s.node;
    parent->LastChild = s.node;
    p_.tip = parent;
  }

  // The same for the blocks of a frame. When the last of them still has its leaving visit to
  // come, the bare node is a childless copy of it, which takes that visit.
  void standIn(Frame& f) {
    if (f.leaving == nullptr) {
      standIn(f.container, f.blocks);
    } else {
      Node last = *f.leaving;
      standIn(f.container, f.blocks);
      Node* stub = f.blocks.node;
      *stub = last;
      stub->Parent = f.container;
      stub->FirstChild = nullptr;
      stub->LastChild = nullptr;
      stub->Prev = nullptr;
      stub->Next = nullptr;
      f.leaving = stub;
    }
    f.written = f.blocks.node;
  }

  Markdown& p_;
  Renderer& r_;
  HTMLRenderer* html_;  // r_, which writes footnote references
  std::string& out_;
  const OutputSink* sink_;
  std::size_t minPiece_;
  std::size_t largestPiece_ = 0;       // the largest piece that may be handed over
  bool keepAll_ = false;               // a larger one came: all the output stays
  std::size_t roomFrom_ = SIZE_MAX;    // the shortest block Markdown makeRoomFor makes room for
  std::size_t listsThatMayBeCut_ = 0;  // open lists whose items' output may still be cut
  Tree::Mark mark_;
  Node* held_ = nullptr;      // the block whose leaving visit `write` leaves out
  bool heldEntered_ = false;  // whether its entering visit asked for its children
  bool writing_ = false;
  bool stopped_ = false;
  std::vector<Frame> frames_;  // the document and the quotes and items within it being read
};

}  // namespace

bool rendersBlockByBlock(const Renderer& r) {
  // The HTML renderer looks beyond the block it writes only for a page head or a table of
  // contents.
  const auto* html = dynamic_cast<const HTMLRenderer*>(&r);
  return html != nullptr && (html->Flags & (HTMLWholePage | HTMLContentsList)) == 0;
}

void writeBlockByBlock(Markdown& p, std::string_view input, std::string& out,
                       const OutputSink* sink, std::size_t minPiece) {
  BlockByBlock(p, out, sink, minPiece).render(input);
}

}  // namespace tarnwick
