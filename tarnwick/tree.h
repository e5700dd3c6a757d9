// The arena of one document's tree: every node and the working buffers that nodes' byte fields
// view. Internal to the engine; a caller gets a finished tree through Parse (markdown.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "hugepage/memory.h"
#include "tarnwick/node.h"
#include "tarnwick/pages.h"

namespace tarnwick {

// Owns every node of one document and the working buffers their byte fields point into.
// Nodes are carved from blocks that never reallocate and buffers live in a deque, so
// addresses stay fixed while the tree grows, and destruction is flat.
class Tree {
 public:
  Tree() = default;
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  ~Tree() {
    for (const detail::NodeBlock& b : blocks_)
      memory_->Free(b.nodes, b.capacity * sizeof(Node));
  }
  // The memory of the node blocks, given before the first node is made.
  void UseMemory(hugepage::Memory& m) { memory_ = &m; }

  Node* NewNode(NodeType type) {
    if (blocks_.empty() || blocks_[current_].size == blocks_[current_].capacity) nextBlock();
    detail::NodeBlock& b = blocks_[current_];
    return new (b.nodes + b.size++) Node(type);
  }
  // A new empty buffer that lives as long as the tree.
  std::string& NewBuffer() {
    ++bufferCount_;
    return buffers_.emplace_back();
  }
  // Keeps `bytes` alive with the tree and returns a view of them.
  std::string_view Keep(std::string bytes) {
    ++bufferCount_;
    return buffers_.emplace_back(std::move(bytes));
  }

  // The point up to which nodes and buffers are made so far.
  struct Mark {
    std::size_t block = 0;
    std::size_t size = 0;
    std::size_t buffers = 0;
  };
  Mark Now() const {
    Mark m;
    if (!blocks_.empty()) m = {current_, blocks_[current_].size};
    m.buffers = bufferCount_;
    return m;
  }
  std::size_t Buffers() const { return bufferCount_; }
  // Fewer nodes than this, made since a mark, are not worth a release of their own: letting each
  // small block go by itself would cost more than reading or writing it.
  static constexpr std::size_t kFewNodes = 256;
  // About how many nodes were made after `m`: exact while they share its block, else more than
  // any block holds.
  std::size_t MadeSince(Mark m) const {
    if (blocks_.empty()) return 0;
    return current_ == m.block ? blocks_[current_].size - m.size : static_cast<std::size_t>(-1);
  }
  // Forgets every node and buffer made after `m` and reuses the nodes' memory for the next
  // ones. Nothing may link to those nodes or view those buffers any more. Called for every
  // paragraph and list item written, so the common case, a few nodes of the current block and
  // no buffer, is kept short.
  void Release(Mark m) {
    if (bufferCount_ > m.buffers) releaseBuffers(m.buffers);
    if (blocks_.empty()) return;
    if (current_ != m.block) releaseBlocksAfter(m.block);
    detail::NodeBlock& b = blocks_[current_];
    if (b.size > m.size) b.size = m.size;
  }

 private:
  // Out of line: a block is taken once in many nodes, and inside NewNode it kept NewNode from
  // being inlined where nodes are made. 10 MB of documents take 910.9 M instructions so, 926.6 M
  // with it in line (callgrind).
  [[gnu::noinline]] void nextBlock() {
    if (!blocks_.empty() && current_ + 1 < blocks_.size()) {
      ++current_;  // a block that a release emptied
      return;
    }
    // Blocks grow with the document, so a small one costs little and a large one needs few;
    // the largest fill two huge pages.
    constexpr std::size_t kLargest = 2 * hugepage::kHugePage / sizeof(Node);
    const std::size_t size =
        blocks_.empty() ? 64 : std::min<std::size_t>(blocks_.back().capacity * 2, kLargest);
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 1);
    std::size_t room = size * sizeof(Node);
    blocks_.push_back({static_cast<Node*>(memory_->Allocate(room)), 0, size});
    current_ = blocks_.size() - 1;
  }
  void releaseBuffers(std::size_t kept) {
    for (; bufferCount_ > kept; --bufferCount_)
      buffers_.pop_back();
  }
  void releaseBlocksAfter(std::size_t block) {
    for (std::size_t i = block + 1; i <= current_; ++i)
      blocks_[i].size = 0;
    current_ = block;
  }

  hugepage::Memory* memory_ = &hugepage::Heap();
  std::vector<detail::NodeBlock> blocks_;
  std::size_t current_ = 0;  // the block new nodes come from
  std::deque<std::string> buffers_;
  std::size_t bufferCount_ = 0;  // buffers_.size(), which a deque does not know cheaply
};

}  // namespace tarnwick
