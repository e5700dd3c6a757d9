// Where the raw text after a start tag of iframe, noembed, noframes, noscript, plaintext,
// script, style, textarea, title or xmp ends.
#pragma once

#include <cstddef>
#include <string_view>

#include "htmltok/tokenizer.h"

namespace htmltok::detail {

// The raw-text element named `name` (lower-case), or {"", None}.
RawElement FindRawElement(std::string_view name);

// Offset in `s` of the "<" of the first end tag named `name` (lower-case) at or after `from`:
// "</", the name in any ASCII case, then white space, "/" or ">". s.size() when there is none.
std::size_t FindRawTextEnd(std::string_view s, std::size_t from, std::string_view name);

// The same for script content, read with the standard's script-data states: an end tag inside
// a "<!--" section still ends the script, unless a "<script" start inside that section has
// opened a double-escaped part, which only its own "</script" or the section's "-->" closes.
std::size_t FindScriptEnd(std::string_view s, std::size_t from);

}  // namespace htmltok::detail
