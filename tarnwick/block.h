// Block constructs, paragraphs and lists. Each reader takes the data from the start of a line,
// attaches what it finds below the parser's tip and returns the number of bytes it consumed
// (0: no such construct starts here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tarnwick/parser.h"

namespace tarnwick {

namespace detail {

// The bytes that may begin a line that is more than text: the first byte of a blank line, of
// every block start (indentation included), of a definition, and of every line that ends or
// interrupts a paragraph (an underline, a table's delimiter row, a definition-list marker, a
// fence, an HTML block, a quote, a list item), under every optional feature. All are ASCII:
// one bit per byte below 128, in two words that the test takes as immediates, so that it
// reads no table (a small request would fault in the page that holds it).
struct LineMarkers {
  std::uint64_t low = 0;   // bytes 0-63
  std::uint64_t high = 0;  // bytes 64-127
};
constexpr LineMarkers lineMarkers() {
  LineMarkers m;
  for (unsigned char c : std::string_view(" \t\n[=-:|`~<>*+_#0123456789"))
    (c < 64 ? m.low : m.high) |= std::uint64_t{1} << (c % 64);
  return m;
}
inline constexpr LineMarkers kLineMarkers = lineMarkers();

}  // namespace detail

// Whether a line that starts with `c` is plain text to every block reader: it is a paragraph's
// line wherever it stands. Most lines of prose are, and this spares them every reader's test.
inline bool startsPlainLine(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 128) return true;
  const std::uint64_t word = b < 64 ? detail::kLineMarkers.low : detail::kLineMarkers.high;
  return ((word >> (b % 64)) & 1) == 0;
}

// Paragraphs and blank lines.
std::size_t paragraph(Markdown& p, std::string_view data);
void renderParagraph(Markdown& p, std::string_view data);
std::size_t isEmpty(std::string_view data);

// Headings.
bool isPrefixHeading(Markdown& p, std::string_view data);
std::size_t prefixHeading(Markdown& p, std::string_view data);
int isUnderlinedHeading(std::string_view data);

// HTML blocks.
std::size_t html(Markdown& p, std::string_view data, bool doRender);
std::size_t htmlComment(Markdown& p, std::string_view data, bool doRender);
std::size_t htmlHr(Markdown& p, std::string_view data, bool doRender);
std::size_t inlineHTMLComment(std::string_view data);

// Rules, quotes, code.
bool isHRule(std::string_view data);
std::size_t quotePrefix(std::string_view data);
bool terminateBlockquote(std::string_view data, std::size_t beg, std::size_t end);
std::size_t quote(Markdown& p, std::string_view data);
std::size_t code(Markdown& p, std::string_view data);

// Lists.
std::size_t uliPrefix(std::string_view data);
std::size_t oliPrefix(std::string_view data);
std::size_t dliPrefix(std::string_view data);
std::size_t list(Markdown& p, std::string_view data, ListType flags);
// `lineEndHint`: the end of the item's first line when known (0: not), and on return that of
// the line after the item (0: none).
std::size_t listItem(Markdown& p, std::string_view data, ListType& flags, std::size_t& lineEndHint);
void finalizeList(Markdown& p, Node* list);

// Small scanners.
std::size_t skipChar(std::string_view data, std::size_t start, char c);
std::size_t skipUntilChar(std::string_view text, std::size_t start, char c);
bool isBackslashEscaped(std::string_view data, std::size_t i);

}  // namespace tarnwick
