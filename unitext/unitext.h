// Unicode helpers over UTF-8 byte strings: lower-case mapping and white-space trimming.
// Invalid UTF-8 is never an error: such bytes are passed through unchanged and are never
// white space.
#pragma once

#include <string>
#include <string_view>

namespace unitext {

// Each code point mapped to its simple lower-case form; bytes that are not part of a valid
// UTF-8 sequence are copied unchanged.
std::string ToLower(std::string_view s);

// True for a code point with the Unicode White_Space property.
bool IsSpace(char32_t c);

// `s` without the white space (Unicode White_Space) at its start and end.
std::string_view TrimSpace(std::string_view s);

}  // namespace unitext
