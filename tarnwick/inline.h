// The inline parser: a byte-driven scanner over the text of a paragraph or heading, with one
// handler per trigger byte. The bytes between constructs become Text nodes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tarnwick/markdown.h"

namespace tarnwick {

// Parses `data` and appends the inline nodes it finds to `node`.
void parseInline(Markdown& p, Node* node, std::string_view data);

// Handlers (see inlineParser).
InlineResult codeSpan(Markdown& p, std::string_view data, std::size_t offset);
InlineResult maybeLineBreak(Markdown& p, std::string_view data, std::size_t offset);
InlineResult lineBreak(Markdown& p, std::string_view data, std::size_t offset);
InlineResult escape(Markdown& p, std::string_view data, std::size_t offset);
InlineResult entity(Markdown& p, std::string_view data, std::size_t offset);
InlineResult emphasis(Markdown& p, std::string_view data, std::size_t offset);
InlineResult link(Markdown& p, std::string_view data, std::size_t offset);
InlineResult maybeImage(Markdown& p, std::string_view data, std::size_t offset);
InlineResult maybeInlineFootnote(Markdown& p, std::string_view data, std::size_t offset);
InlineResult leftAngle(Markdown& p, std::string_view data, std::size_t offset);

// Appends `src` to `out` with backslash escapes removed.
void unescapeText(std::string& out, std::string_view src);

}  // namespace tarnwick
