// The optional inline features: strikethrough with tildes, bare web and e-mail addresses as
// links, and the no-intra-word-emphasis rule the emphasis handlers consult. Each is switched on
// by its extension bit; with none set, the parser uses the core handler table alone.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "tarnwick/parser.h"

namespace tarnwick {

// The handler table for the extension set `e`: the core table `core` with "~" given to
// strikethrough (ExtStrikethrough), the letters a web address starts with and "@" to the bare
// link handlers (ExtBareLinks), and the line feed to lineBreak (ExtNewlineBreaks). Returns `core`
// itself when none of the three bits is set. The tables are built once, when first asked for.
const inlineParser* inlineHandlersFor(const std::array<inlineParser, 256>& core, Extensions e);

// At "*" and "_" under ExtNoIntraWordEmphasis: nothing inside a word, else `emphasis`.
InlineResult emphasisOutsideWords(Markdown& p, std::string_view data, std::size_t offset);

// For `escape`, at a backslash before a byte it does not escape: under ExtBackslashBreaks, a
// hard break when that byte is a line feed; else no construct.
InlineResult backslashBreak(Markdown& p, std::string_view t);

// At "~": one or two tildes around text, as a Del node.
InlineResult strikethrough(Markdown& p, std::string_view data, std::size_t offset);

// At a letter or digit: a web address starting "www.", "http://", "https://" or "ftp://" at a
// word's start, or an e-mail address, as a Link. Asked at every letter and digit, it is the
// plain reading of bare links, which the handlers below give at fewer bytes.
InlineResult maybeAutoLink(Markdown& p, std::string_view data, std::size_t offset);
// At a letter a web address may start with: maybeAutoLink, unless the letter lies in an e-mail
// address, which is taken at its "@".
InlineResult autoLinkAtLetter(Markdown& p, std::string_view data, std::size_t offset);
// At "@": the e-mail address that maybeAutoLink would take at its first byte.
InlineResult autoLinkAtSign(Markdown& p, std::string_view data, std::size_t offset);
// At "_" with bare links on: emphasis (or emphasisOutsideWords), unless the "_" lies in an
// e-mail address.
InlineResult emphasisOutsideEmail(Markdown& p, std::string_view data, std::size_t offset);
InlineResult emphasisOutsideWordsAndEmail(Markdown& p, std::string_view data, std::size_t offset);

// Under ExtNoIntraWordEmphasis, whether a delimiter run that starts at `offset` in `data`
// stands inside a word (so it opens nothing), or one that ends right before `end` does (so it
// closes nothing). Always false with the bit clear, which is tested here, in line, so the core
// syntax pays one test per closing candidate.
bool isWordByte(char c);
inline bool opensInsideWord(const Markdown& p, std::string_view data, std::size_t offset) {
  return (p.extensions & ExtNoIntraWordEmphasis) != 0 && offset > 0 && isWordByte(data[offset - 1]);
}
inline bool closesInsideWord(const Markdown& p, std::string_view data, std::size_t end) {
  return (p.extensions & ExtNoIntraWordEmphasis) != 0 && end < data.size() && isWordByte(data[end]);
}

// The byte length of the bare address at the start of `t`, and the prefix its destination
// needs ("http://" for a "www." address, "mailto:" for an e-mail address); 0 when none starts
// there. `linkStart` says whether `t` starts where a web address may start.
struct BareLink {
  std::size_t length = 0;
  std::string_view prefix;
};
BareLink bareLinkAt(std::string_view t, bool linkStart, bool emailStart);

}  // namespace tarnwick
