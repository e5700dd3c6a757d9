// Footnotes: reading a definition and its indented lines, numbering notes at their first
// reference, and the list of notes after the document.
#include "tarnwick/footnotes.h"

#include <memory>

#include "bytewise/ascii.h"
#include "tarnwick/block.h"
#include "tarnwick/references.h"
#include "tarnwick/scans.h"
#include "unitext/unitext.h"

namespace tarnwick {

namespace {

bool isLineEnd(char c) {
  return c == '\n' || c == '\r';
}

// The end of a label that starts at `b`: the position of its "]", or npos when a "[", a line
// end or the end of the data comes first or the label is empty.
std::size_t labelEnd(std::string_view data, std::size_t b) {
  std::size_t i = b;
  while (i < data.size() && data[i] != ']' && data[i] != '[' && !isLineEnd(data[i]))
    ++i;
  if (i >= data.size() || data[i] != ']' || i == b) return std::string_view::npos;
  return i;
}

std::size_t skipSpacesAndTabs(std::string_view data, std::size_t i) {
  while (i < data.size() && bytewise::IsSpaceOrTab(data[i]))
    ++i;
  return i;
}

std::size_t skipSpaces(std::string_view data, std::size_t max) {
  std::size_t i = 0;
  while (i < max && i < data.size() && data[i] == ' ')
    ++i;
  return i;
}

// Whether `line` starts a footnote definition: "[^label]:" after up to three spaces.
bool startsFootnoteDefinition(std::string_view line) {
  const std::size_t i = skipSpaces(line, 3);
  if (i + 1 >= line.size() || line[i] != '[' || line[i + 1] != '^') return false;
  const std::size_t e = labelEnd(line, i + 2);
  return e != std::string_view::npos && e + 1 < line.size() && line[e + 1] == ':';
}

// Whether a link reference definition starts at `data`, by the rule isReference reads it with,
// without recording it.
bool startsLinkDefinition(Markdown& p, std::string_view data) {
  std::size_t i = skipSpaces(data, 3);
  if (data.size() < 4 || i >= data.size() || data[i] != '[') return false;
  std::size_t e = i + 1;
  while (e < data.size() && data[e] != ']' && !isLineEnd(data[e]))
    ++e;
  if (e >= data.size() || data[e] != ']' || e == i + 1) return false;
  if (++e >= data.size() || data[e] != ':') return false;
  e = skipSpacesAndTabs(data, e + 1);
  if (e < data.size() && isLineEnd(data[e])) {
    e += e + 1 < data.size() && data[e] == '\r' && data[e + 1] == '\n' ? 2 : 1;
  }
  e = skipSpacesAndTabs(data, e);
  return e < data.size() && scanLinkRef(p, data, e).lineEnd != 0;
}

// Whether a line that is not indented, with no blank line before it, ends the note rather than
// continue it: where a paragraph would end for it.
bool endsNote(Markdown& p, std::string_view rest) {
  return startsFootnoteDefinition(rest) || startsLinkDefinition(p, rest) ||
         isPrefixHeading(p, rest) || isHRule(rest);
}

// The length of one level of indentation at the start of `line`: a tab, or `tabSize` spaces;
// 0 when the line is not indented.
std::size_t indentation(std::string_view line, int tabSize) {
  if (!line.empty() && line[0] == '\t') return 1;
  const auto n = static_cast<std::size_t>(tabSize);
  return skipSpaces(line, n) == n ? n : 0;
}

std::size_t lineEnd(std::string_view data, std::size_t beg) {
  const std::size_t nl = data.find('\n', beg);
  return nl == std::string_view::npos ? data.size() : nl + 1;
}

}  // namespace

void Footnotes::define(std::string key, std::string_view label, std::string text) {
  footnote& f = byKey_[std::move(key)];
  f.label = texts_.emplace_back(label);
  f.text = texts_.emplace_back(std::move(text));
  // A note already numbered keeps its number and its place; it shows the later text.
}

const footnote* Footnotes::use(std::string_view label) {
  auto it = byKey_.find(unitext::ToLower(label));
  if (it == byKey_.end()) return nullptr;
  footnote& f = it->second;
  if (f.noteID == 0) {
    used_.push_back(&f);
    f.noteID = static_cast<int>(used_.size());
  }
  return &f;
}

std::size_t footnoteDefinition(Markdown& p, std::string_view data, std::size_t at, int tabSize) {
  if (at + 1 >= data.size() || data[at] != '[' || data[at + 1] != '^') return 0;
  const std::size_t labelB = at + 2;
  const std::size_t labelE = labelEnd(data, labelB);
  if (labelE == std::string_view::npos || labelE + 1 >= data.size() || data[labelE + 1] != ':')
    return 0;
  std::string text;
  std::size_t beg = skipSpacesAndTabs(data, labelE + 2);
  std::size_t end = lineEnd(data, beg);
  text.append(data.substr(beg, end - beg));
  std::size_t last = end;  // the end of the note's last line
  bool blankBefore = false;
  for (beg = end; beg < data.size(); beg = end) {
    end = lineEnd(data, beg);
    const std::string_view line = data.substr(beg, end - beg);
    if (isEmpty(line) > 0) {
      blankBefore = true;  // the note's only if an indented line follows
      continue;
    }
    const std::size_t indent = indentation(line, tabSize);
    if (indent == 0 && (blankBefore || endsNote(p, line))) break;
    if (blankBefore) text += '\n';
    blankBefore = false;
    text.append(line.substr(indent));
    last = end;
  }
  if (!p.definitionsKnown) {  // else the collecting pass has recorded it
    if (p.footnotes == nullptr) p.footnotes = std::make_shared<Footnotes>();
    const std::string_view label = data.substr(labelB, labelE - labelB);
    p.footnotes->define(unitext::ToLower(label), label, std::move(text));
  }
  // Like a definition's, the position of the line feed that closes the note: the dispatch
  // skips it.
  return last > 0 && last <= data.size() && data[last - 1] == '\n' ? last - 1 : last;
}

InlineResult footnoteReference(Markdown& p, std::string_view data, std::size_t offset) {
  if (p.footnotes == nullptr || p.footnotes->empty()) return {};
  const std::string_view t = data.substr(offset);
  // The label ends at the first "]", and holds no "[": so the labels tried, one per "[^", never
  // overlap, and lower-casing them costs one pass over the text in all.
  detail::Scans scans(p, t);
  const std::size_t close = scans.find(2, ']');
  if (close >= t.size() || close == 2 || scans.find(2, '[') < close) return {};
  const std::string_view label = t.substr(2, close - 2);
  const footnote* note = p.footnotes->use(label);
  if (note == nullptr) return {};
  Node* ref = p.tree.NewNode(NodeType::Link);
  ref->SetNoteID(note->noteID);
  ref->SetDestination(label);
  return {close + 1, ref};
}

Node* addFootnotesList(Markdown& p) {
  if (p.footnotes == nullptr || p.footnotes->used() == 0) return nullptr;
  p.tip = p.doc;
  Node* list = p.addChild(NodeType::List);
  list->SetListFlags(ListOrdered | ListItemHasBlock);
  list->SetTight(false);
  list->SetIsFootnotesList(true);
  return list;
}

Node* addFootnoteItem(Markdown& p, Node* list, std::size_t i) {
  if (i >= p.footnotes->used()) return nullptr;
  const footnote& note = p.footnotes->note(i);
  p.tip = list;
  Node* item = p.addChild(NodeType::Item);
  item->SetListFlags(list->ListFlags());
  item->SetBulletChar('*');
  item->SetDelimiter('.');
  item->SetRefLink(note.label);
  p.block(note.text);
  p.tip = list;
  return item;
}

}  // namespace tarnwick
