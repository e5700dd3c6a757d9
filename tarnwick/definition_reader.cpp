// Reading a link reference definition from the front of a block's bytes, for the block readers
// of the parser; the table the definitions go into is in references.cpp.
#include "bytewise/ascii.h"
#include "tarnwick/footnotes.h"
#include "tarnwick/parser.h"
#include "tarnwick/references.h"
#include "unitext/unitext.h"

namespace tarnwick {

namespace {

bool isLineEnd(char c) {
  return c == '\n' || c == '\r';
}
bool isTitleOpener(char c) {
  return c == '\'' || c == '"' || c == '(';
}
bool isTitleCloser(char c) {
  return c == '\'' || c == '"' || c == ')';
}

std::size_t skipSpacesAndTabs(std::string_view data, std::size_t i) {
  while (i < data.size() && bytewise::IsSpaceOrTab(data[i]))
    ++i;
  return i;
}

// The position of the line feed when a carriage return at i is followed by one, else i.
std::size_t crlfEnd(std::string_view data, std::size_t i) {
  return i + 1 < data.size() && data[i] == '\r' && data[i + 1] == '\n' ? i + 1 : i;
}

}  // namespace

std::size_t isReference(Markdown& p, std::string_view data, int tabSize) {
  if (data.size() < 4) return 0;
  std::size_t i = 0;
  while (i < 3 && data[i] == ' ')
    ++i;
  if (data[i] != '[') return 0;
  if ((p.extensions & ExtFootnotes) != 0 && i + 1 < data.size() && data[i + 1] == '^') {
    if (std::size_t n = footnoteDefinition(p, data, i, tabSize); n > 0) return n;
  }
  const std::size_t labelB = ++i;
  while (i < data.size() && data[i] != ']' && !isLineEnd(data[i]))
    ++i;
  if (i >= data.size() || data[i] != ']' || i == labelB) return 0;
  const std::string_view label = data.substr(labelB, i - labelB);
  if (++i >= data.size() || data[i] != ':') return 0;
  // The destination may stand on this line or the next.
  i = skipSpacesAndTabs(data, i + 1);
  if (i < data.size() && isLineEnd(data[i])) i = crlfEnd(data, i) + 1;
  i = skipSpacesAndTabs(data, i);
  if (i >= data.size()) return 0;

  const linkRefPositions r = scanLinkRef(p, data, i);
  if (r.lineEnd == 0) return 0;
  reference ref;
  ref.link = data.substr(r.linkOffset, r.linkEnd - r.linkOffset);
  ref.title = data.substr(r.titleOffset, r.titleEnd - r.titleOffset);
  // The writing pass reads the definitions the collecting pass has recorded.
  if (!p.definitionsKnown) p.refs.define(unitext::ToLower(label), ref);
  return r.lineEnd;
}

linkRefPositions scanLinkRef(Markdown&, std::string_view data, std::size_t i) {
  linkRefPositions r;
  const bool angled = data[i] == '<';
  if (angled) ++i;
  r.linkOffset = i;
  while (i < data.size() && !bytewise::IsSpaceOrTab(data[i]) && !isLineEnd(data[i]))
    ++i;
  r.linkEnd = i;
  if (angled && r.linkEnd > r.linkOffset && data[r.linkEnd - 1] == '>') --r.linkEnd;

  i = skipSpacesAndTabs(data, i);
  if (i < data.size() && !isLineEnd(data[i]) && !isTitleOpener(data[i])) return {};
  if (i >= data.size() || isLineEnd(data[i])) {
    r.lineEnd = i >= data.size() ? data.size() : crlfEnd(data, i);
    if (r.lineEnd >= data.size()) return r;  // nothing follows for a title
    i = skipSpacesAndTabs(data, r.lineEnd + 1);
  }

  if (i + 1 < data.size() && isTitleOpener(data[i])) {
    const std::size_t titleB = i + 1;
    std::size_t e = titleB;
    while (e < data.size() && !isLineEnd(data[e]))
      ++e;
    const std::size_t titleLineEnd = e < data.size() ? crlfEnd(data, e) : e;
    std::size_t q = e - 1;
    while (q > titleB && bytewise::IsSpaceOrTab(data[q]))
      --q;
    if (q > titleB && isTitleCloser(data[q])) {
      r.titleOffset = titleB;
      r.titleEnd = q;
      r.lineEnd = titleLineEnd;
    }
    // A title that does not close on its line: on the destination's line it spoils the
    // definition (lineEnd stays 0); on a line of its own it is no title, and that line stays
    // in the document as text.
  }
  return r;
}

const reference* getRef(Markdown& p, std::string_view refid) {
  return p.refs.find(unitext::ToLower(refid));
}

}  // namespace tarnwick
