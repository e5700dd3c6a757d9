// The title block (ExtTitleBlock): the lines at the very start of a document that begin with
// "%", as in "% The Title". Each line without its "%" and the spaces after it is a line of the
// title, which becomes one level-1 `Heading` with `IsTitleblock` set, its text the lines joined
// by line feeds (so a second or third line, such as an author or a date, stays part of it). The
// block ends at the first line that does not begin with "%". Only the document's first lines
// count: a "%" line anywhere else, or after a blank line, is ordinary text. A title block of
// "%" alone makes no heading. The renderer writes it as <h1 class="title">.
#pragma once

#include <cstddef>
#include <string_view>

#include "tarnwick/parser.h"

namespace tarnwick {

// At the start of the document `data`: adds the title heading and returns the bytes of the
// title block (0 when the document does not start with "%").
std::size_t titleBlock(Markdown& p, std::string_view data);

}  // namespace tarnwick
