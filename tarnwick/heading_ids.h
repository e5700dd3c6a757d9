// Heading identifiers: written after the heading text as "{#id}" (ExtExplicitHeadingIDs) or
// made from the text (ExtAutoHeadingIDs). The renderer makes them unique in the document.
#pragma once

#include <string_view>

#include "tarnwick/parser.h"

namespace tarnwick {

// The id of a heading whose raw text is `text`, or empty for none. An explicit "{#id}" at the
// end of the text is taken off it; an explicit id wins over a made one.
std::string_view headingID(Markdown& p, std::string_view& text);

// The id made from a heading's raw text: ASCII letters lowered, ASCII digits, "-", "_" and
// every byte from 0x80 up kept, each space or tab turned into "-", every other byte dropped.
std::string makeHeadingID(std::string_view text);

}  // namespace tarnwick
