// The collecting pass: the block phase, handing its blocks to a sink that only lets them go.
#include "tarnwick/collect.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "tarnwick/parser.h"

namespace tarnwick {

namespace {

// Lets the blocks of every container go, a few hundred nodes at a time, as the block phase
// finishes them. The block phase looks at no block it has finished: it only climbs from the tip
// to the nearest block that may hold a new one, which is the container the tip is moved to.
class Collector : public BlockSink {
 public:
  explicit Collector(Markdown& p) : p_(p) {
    frames_.reserve(2 * static_cast<std::size_t>(p.maxNesting) + 2);
  }

  void open(Node* container) { frames_.push_back({container, p_.tree.Now(), {}}); }

  void blocksDone() override {
    Frame& f = frames_.back();
    letGoIfWorth(f.container, f.blocks);
  }
  void quoteOpened(Node* quote) override { enter(quote); }
  void quoteClosed(Node*) override { leave(); }
  void listOpened(Node* list) override {
    frames_.back().list = list;
    frames_.back().items = p_.tree.Now();
  }
  void itemOpened(Node* item) override { enter(item); }
  void itemParsed(Node*) override { leave(); }
  // Shown only the items the list holds a node for (the pass measures those without "]:"
  // and makes nothing for them).
  void itemDone(Node*) override { letGoIfWorth(frames_.back().list, frames_.back().items); }
  // Nothing was written: there is nothing to take back and read again.
  bool listTurnedLoose(Node*) override { return false; }
  void listClosed(Node*) override {}

 private:
  struct Frame {
    Node* container;
    Tree::Mark blocks;     // before its first block
    Tree::Mark items;      // before the first item of its list being read
    Node* list = nullptr;  // that list
  };

  void enter(Node* container) {
    open(container);
    p_.streamedNesting = p_.nesting + 1;
  }
  void leave() {
    frames_.pop_back();
    p_.streamedNesting = p_.nesting;
  }

  // Lets go of the children of `parent`, all made after `m`, once they hold a few hundred nodes
  // or any buffer: letting each small block go on its own would cost more than reading it.
  void letGoIfWorth(Node* parent, Tree::Mark m) {
    const bool buffersGo = p_.tree.Buffers() > m.buffers;
    if (p_.tree.MadeSince(m) < Tree::kFewNodes && !buffersGo) return;
    p_.tree.Release(m);
    if (buffersGo) p_.forgetDeeperBlockScans();
    parent->FirstChild = nullptr;
    parent->LastChild = nullptr;
    p_.tip = parent;
  }

  Markdown& p_;
  std::vector<Frame> frames_;  // the document and the quotes and items within it being read
};

}  // namespace

namespace {

// The last "]:" of `input`, or its start when it holds none. Found a "]" at a time: the
// search for the pair itself compares every byte on its own.
const char* lastDefinitionMark(std::string_view input) {
  const char* const begin = input.data();
  std::size_t end = input.size();
  while (end > 0) {
    const void* found = memrchr(begin, ']', end);
    if (found == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
    if (at + 1 < input.size() && begin[at + 1] == ':') return begin + at;
    end = at;
  }
  return begin;
}

}  // namespace

bool mayHoldDefinitions(std::string_view input) {
  // Every definition has "]:" right after its label, and the prefixes that quotes and items
  // drop stand at the start of a line, so a definition's "]:" is in the input too.
  return input.find("]:") != std::string_view::npos;
}

bool holdsDefinitionMark(Markdown& p, std::string_view bytes) {
  Markdown::definitionMarks& m = p.marks;
  const auto at = [](const char* c) { return reinterpret_cast<std::uintptr_t>(c); };
  const std::uintptr_t b = at(bytes.data());
  const std::uintptr_t e = b + bytes.size();
  const std::uintptr_t inputB = at(m.input.data());
  const std::uintptr_t inputE = inputB + m.input.size();
  // The text of a quote or an item gathered in a working buffer is searched on its own.
  if (b < inputB || e > inputE) return mayHoldDefinitions(bytes);
  if (m.from == nullptr || b < at(m.from) || (m.found != nullptr && at(m.found) < b)) {
    const std::string_view rest = m.input.substr(b - inputB);
    const std::size_t q = rest.find("]:");
    m.from = bytes.data();
    m.found = q == std::string_view::npos ? nullptr : rest.data() + q;
  }
  return m.found != nullptr && at(m.found) + 2 <= e;
}

void collectDefinitions(Markdown& p, std::string_view input) {
  const Tree::Mark start = p.tree.Now();
  Collector collector(p);
  collector.open(p.doc);
  p.blockSink = &collector;
  p.streamedNesting = 1;
  p.collecting = true;
  p.lastDefinitionMark = lastDefinitionMark(input);
  p.marks = {input};
  p.parseBlocks(input);
  p.collecting = false;
  p.lastDefinitionMark = nullptr;
  p.marks = {};
  p.blockSink = nullptr;
  p.streamedNesting = 0;

  p.tree.Release(start);
  p.doc->FirstChild = nullptr;
  p.doc->LastChild = nullptr;
  p.tip = p.doc;
  // What the scans of the input itself (level 1) found holds for the second reading; the
  // buffers the deeper levels scanned are gone.
  if (p.blockScans.size() > 2) p.blockScans.resize(2);
  p.deepestNesting = 1;
  p.definitionsKnown = true;
}

}  // namespace tarnwick
