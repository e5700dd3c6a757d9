// The inline parser: a byte-driven scanner over the text of a paragraph or heading, with one
// handler per trigger byte. The bytes between constructs become Text nodes. Code spans, line
// breaks, escapes, entities, emphasis, links, images, angle-bracket links and raw inline HTML
// are the handlers' constructs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tarnwick/parser.h"

namespace tarnwick {

// The bytes a backslash may escape.
inline constexpr std::string_view escapeChars = "\\`*_{}[]()#+-.!:|&<>~";

// Parses `data` and appends the inline nodes it finds to `node`. Named so because `inline` is
// a keyword. A call made while no other is running (nesting 0) parses one paragraph or
// heading; the scan memory it keeps is dropped when it returns.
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

// Appends `src` to `out` with backslash escapes removed: each backslash is dropped and the byte
// after it copied unchanged; a final backslash is dropped.
void unescapeText(std::string& out, std::string_view src);

// --- Emphasis ---

// The position in `text` of the closing candidate for delimiter `c`, skipping escaped bytes,
// backtick stretches and bracket stretches; 0 when there is none (a candidate at position 0
// counts as none).
std::size_t helperFindEmphChar(std::string_view text, char c);
// One, two and three delimiters. `text` starts after the opening delimiters (for the triple
// rule: at the first of them, with `offset` 3); counts exclude the opening delimiters.
InlineResult helperEmphasis(Markdown& p, std::string_view text, char c);
InlineResult helperDoubleEmphasis(Markdown& p, std::string_view text, char c);
InlineResult helperTripleEmphasis(Markdown& p, std::string_view text, std::size_t offset, char c);

// --- Angle brackets ---

// What text starting with "<" is: a tag (or nothing), a scheme link, or an e-mail address.
enum class LinkKind { None = 0, Ordinary = 1, Email = 2 };

struct TagLength {
  LinkKind kind = LinkKind::None;
  std::size_t length = 0;  // 0: no construct
};

TagLength tagLength(std::string_view data);
// `data` starts at the "@" of an address; the length up to and including its ">", or 0.
std::size_t isMailtoAutoLink(std::string_view data);
// `bytes` without a leading "mailto://", or else without a leading "mailto:".
std::string_view stripMailto(std::string_view bytes);

}  // namespace tarnwick
