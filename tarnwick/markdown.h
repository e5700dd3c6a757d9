// The Markdown engine's public face: `Run`, which parses a document and renders it in one call,
// the options that configure the parser, the extension bits and the `Renderer` interface. The
// parser `Markdown` itself is internal (parser.h); options name it without seeing inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
