// Fenced code blocks (ExtFencedCode): a run of three or more backticks or tildes opens a block
// of literal lines that a like run of at least the same length closes.
#pragma once

#include <cstddef>
#include <string_view>

#include "tarnwick/parser.h"

namespace tarnwick {

// An opening fence line: its byte, the length of its run, the spaces before it and the
// bytes of the line (with its line feed).
struct Fence {
  char mark = 0;
  std::size_t length = 0;
  std::size_t indent = 0;
  std::size_t lineLength = 0;
  std::string_view info;  // trimmed, backslash escapes not yet removed
};

// Whether `data` starts with an opening fence; fills `f` when it does.
bool openingFence(std::string_view data, Fence& f);
// Whether `line` closes the block that `f` opened.
bool closesFence(std::string_view line, const Fence& f);
// Reads a fenced code block from the start of `data`: the bytes consumed, or 0 when no fence
// opens there. A fence that is never closed runs to the end of `data`.
std::size_t fencedCode(Markdown& p, std::string_view data);

}  // namespace tarnwick
