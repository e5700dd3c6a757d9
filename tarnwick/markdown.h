// The Markdown engine's public face: `Run`, which parses a document and renders it in one call,
// and the options that configure the parser. The extension bits, the `Renderer` interface and
// the `Option` type are in options.h. The parser `Markdown` itself is internal (parser.h);
// options name it without seeing inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hugepage/memory.h"
#include "pagewright_keywarden/version.h"
#include "tarnwick/node.h"
#include "tarnwick/options.h"

namespace tarnwick {

Option WithRenderer(std::shared_ptr<Renderer> r);
Option WithExtensions(Extensions e);
// The memory of the engine's big buffers, in place of the heap: the tree's node blocks, which
// hold most of a long document's memory. `m` is used until the parser made with it is gone.
Option WithMemory(hugepage::Memory& m);
// Extension set 0 and a new HTML renderer with empty parameters and flags 0.
Option WithNoExtensions();

// Parses `input` and renders it with the parser's renderer; the caller's options apply after
// the defaults (an HTML renderer with flags 0x7A00 and extension set 0x190BE).
std::string Run(std::string_view input, const std::vector<Option>& opts = {});

// Takes a piece of the output that is final: nothing written later changes it.
using OutputSink = std::function<void(std::string_view piece)>;

// How much final output RunInPieces gathers before it hands a piece over: few calls, and a
// piece small enough to be read from the cache.
inline constexpr std::size_t kOutputPiece = 32 * 1024;

// Renders as Run does, but hands the output to `sink` in pieces, in order, so that a long
// document's output need never be held whole, and returns the rest: the pieces and the rest
// joined are what Run returns. A piece goes once at least `minPiece` bytes of final output have
// collected, so a small document's output is all in the rest; the input is no longer read when
// the rest comes back. Output stays until no list that may still be cut back (to be
// written again as a loose one) is open; once a piece would be more than a quarter of the
// input's size (and over 1 MB), all the output from there on stays in the rest, which costs
// less memory than handing it over while the input is still held. The HTML renderer only appends to
// its output, which is what lets a piece go; with another renderer, or one that writes a page head
// or a table of contents, all the output is in the rest. A renderer derived from the HTML one must
// only append too.
std::string RunInPieces(std::string_view input, const std::vector<Option>& opts,
                        const OutputSink& sink, std::size_t minPiece = kOutputPiece);

}  // namespace tarnwick
