// Character references in Markdown text: which ones the parser recognises, and the character
// each stands for. A reference is recognised only when complete ("&", an optional "#", ASCII
// letters and digits, ";"), and it is replaced only when it names a character; anything else
// stays as written, so "AT&T" and "&foo;" keep their bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "bytewise/ascii.h"
#include "tarnwick/parser.h"

namespace tarnwick {

// The length of the reference at the start of `t` ("&", an optional "#", ASCII letters and
// digits, then ";"), or 0 when none starts there. Inline: the scanner asks at every "&".
inline std::size_t entityLength(std::string_view t) {
  std::size_t e = t.size() >= 2 && t[1] == '#' ? 2 : 1;
  while (e < t.size() && bytewise::IsAlnum(t[e]))
    ++e;
  return e < t.size() && t[e] == ';' ? e + 1 : 0;
}

// What the reference `ref` (all of an entityLength match) stands for: the UTF-8 of its
// character when it names one (a name of HTML's table, or a decimal or hexadecimal code point,
// decoded as HTML decodes references in text), else `ref` itself. The bytes live in `ref`, in
// constant storage or in a buffer of the tree.
std::string_view entityText(Markdown& p, std::string_view ref);

// `s` with every reference that names a character replaced by it: `s` itself when none does,
// else a buffer of the tree.
std::string_view decodeEntities(Markdown& p, std::string_view s);

}  // namespace tarnwick
