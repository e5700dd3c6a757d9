// Pipe tables (ExtTables): a header row, a delimiter row of as many cells giving each column's
// alignment, and body rows up to a blank line or the start of another block.
#pragma once

#include <cstddef>
#include <string_view>

#include "tarnwick/parser.h"

namespace tarnwick {

// Whether a table starts at the start of `data`: a header row, then a delimiter row of as
// many cells.
bool startsTable(std::string_view data);
// Whether the lines `header` and `delimiter` (line feeds allowed at their ends) start a table.
bool startsTable(std::string_view header, std::string_view delimiter);
// Reads a table whose header row starts `data`: the bytes consumed, or 0 when the next line is
// not a delimiter row of as many cells.
std::size_t table(Markdown& p, std::string_view data);

}  // namespace tarnwick
