// The renderer's escaping writers.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tarnwick {

// Replacement for each byte value; empty where the byte passes unchanged. Only the double
// quote, ampersand, less-than and greater-than bytes are replaced.
extern const std::array<std::string_view, 256> htmlEscaper;

// Appends `s` with the four HTML-special bytes replaced by their entities.
void escapeHTML(std::string& w, std::string_view s);

// Appends `s` with its character references decoded (as in HTML text), then escaped as by
// escapeHTML, so an existing "&amp;" is not escaped twice.
void escLink(std::string& w, std::string_view s);

}  // namespace tarnwick
