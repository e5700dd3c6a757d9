// Where the raw text after a start tag of iframe, noembed, noframes, noscript, plaintext,
// script, style, textarea, title or xmp ends.
#pragma once

#include <cstddef>
#include <string_view>

namespace htmltok::detail {

// How the content after a start tag is read: as markup, or as raw text of one of four kinds.
enum class RawKind : unsigned char { None, RcData, RawText, Script, PlainText };

struct RawElement {
  std::string_view name;  // lower-case; the view stays valid for the life of the program
  RawKind kind = RawKind::None;
};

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
