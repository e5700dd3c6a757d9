// The block-by-block writer: renders a document as the block phase reads it, each block written
// once it is finished and let go soon after, so that a document of any length holds few nodes
// at once. What it writes is what a walk of the whole finished tree would write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tarnwick/markdown.h"

namespace tarnwick {

// Whether the renderer writes, block by block, what a walk of the whole finished tree writes.
bool rendersBlockByBlock(const Renderer& r);

// Parses `input` with `p` (whose definitions, if it may hold any, are known already) and writes
// it with the parser's renderer into `out`; given a sink, the output that is final goes to it
// in pieces of at least `minPiece` bytes on the way.
void writeBlockByBlock(Markdown& p, std::string_view input, std::string& out,
                       const OutputSink* sink, std::size_t minPiece);

}  // namespace tarnwick
