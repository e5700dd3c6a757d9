// HTML character-reference decoding, as the HTML standard's tokenizer decodes references:
// named references from the standard's table (legacy names accepted without their semicolon),
// decimal and hexadecimal numeric references, with the standard's replacements for invalid
// code points. Output is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace charref {

// Where the text stands decides one rule: in an attribute value, a legacy name without its
// semicolon that is followed by an ASCII letter, digit or "=" is not a reference.
enum class Mode { Text, Attribute };

// Decodes the reference at the start of `s` (s[0] is '&') and appends its decoding to `out`.
// Returns the number of bytes it consumed, or 0 when no reference starts there (nothing is
// appended then; the caller keeps the '&' as it is).
std::size_t DecodeOne(std::string& out, std::string_view s, Mode mode);

// Appends `s` to `out` with every character reference decoded. In both appending functions `s`
// must not view bytes of `out` itself, which the append may move.
void DecodeAppend(std::string& out, std::string_view s, Mode mode);

// `s` with every character reference decoded.
std::string Decode(std::string_view s, Mode mode);

}  // namespace charref
