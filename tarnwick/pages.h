// The tree's node blocks: room for a fixed number of nodes each, from the Memory the engine was
// given (WithMemory, markdown.h), the heap when none. A block is filled from the front and never
// moves, so nodes keep their addresses; blocks grow with the document up to two huge pages, and
// the memory is asked for room, never to grow it.
#pragma once

#include <cstddef>
#include <type_traits>

#include "tarnwick/node.h"

namespace tarnwick::detail {

// Nodes hold views and links only, so letting a block's nodes go is forgetting them.
static_assert(std::is_trivially_destructible_v<Node>);

struct NodeBlock {
  Node* nodes = nullptr;
  std::size_t size = 0;      // the nodes made, from the front
  std::size_t capacity = 0;  // the nodes there is room for
};

}  // namespace tarnwick::detail
