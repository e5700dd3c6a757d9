// Footnotes (ExtFootnotes): their definitions, which the block phase reads through the reference
// rule, the references to them in text, and the list of notes that follows the document.
//
// The syntax:
// - A definition starts a line of a paragraph, like a link reference definition: up to three
//   spaces, "[^", the label, "]:". The label is one or more bytes up to the first "]", and holds
//   no "[", line feed or carriage return. The note's text is the rest of that line (the spaces
//   and tabs after the colon dropped) and the lines after it that are indented by a tab or by as
//   many spaces as the tab size (4, or 8 with ExtWideTabs), with that indentation removed.
//   Blank lines between indented lines belong to the note. A line that is not indented ends the
//   note when a blank line came before it, or when it starts a definition of either kind, a
//   "#" heading or a rule; otherwise it continues the note (lazily, as a list item's text does).
//   Labels match as link labels do (lower-cased); of two definitions of one label the later one
//   counts, as for links.
// - A reference is "[^label]" in text, where the label is defined; an undefined one stays what
//   it is without footnotes (text, or a link). Inside a link's text there are no references.
// - The notes are numbered from 1 in the order of their first reference; a note never referenced
//   is not shown. After the document, a `List` (ordered, loose, `IsFootnotesList`) holds one
//   `Item` per note, in number order, with `RefLink` its label; the item's children are the
//   note's text parsed as blocks. References in a note number the notes they name as they are
//   met, so notes referenced only from notes follow. A definition inside a note's text is only
//   known from the list of notes on.
// - A reference is a `Link` with `NoteID` its note's number and `Destination` its label as
//   written, and no children.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tarnwick/parser.h"

namespace tarnwick {

// One footnote's definition.
struct footnote {
  std::string_view label;  // as written
  std::string_view text;   // the note's text, indentation removed
  int noteID = 0;          // its number once referenced, else 0
};

// The footnote definitions of one document and the notes referenced so far. The texts are kept
// here, not in the tree, so that blocks let go while the document is written do not take them.
class Footnotes {
 public:
  // Stores a definition under `key` (its lower-cased label); a later one replaces it.
  void define(std::string key, std::string_view label, std::string text);
  // The note for the label as written, numbered now if this is its first reference; nullptr
  // when it is not defined.
  const footnote* use(std::string_view label);
  bool empty() const { return byKey_.empty(); }
  // The notes referenced so far, in number order: note(i) has number i + 1.
  std::size_t used() const { return used_.size(); }
  const footnote& note(std::size_t i) const { return *used_[i]; }

 private:
  std::unordered_map<std::string, footnote> byKey_;
  std::deque<std::string> texts_;
  std::vector<const footnote*> used_;
};

// At data[at], after up to three spaces, a "[^": records the footnote defined there and returns
// the position of the line end that closes it, as isReference does; 0 when none starts there.
std::size_t footnoteDefinition(Markdown& p, std::string_view data, std::size_t at, int tabSize);

// At data[offset], a "[^": a reference to a defined note, or nothing (consumed 0).
InlineResult footnoteReference(Markdown& p, std::string_view data, std::size_t offset);

// Adds the list of notes after the document's blocks when a note was referenced: the list, or
// nullptr. The caller then adds the items one by one, and parses each item's inline nodes
// before it asks for the next (they number the notes they reference).
Node* addFootnotesList(Markdown& p);
// Adds the item of note i (from 0) to the list, its text parsed as blocks, and returns it;
// nullptr when no note i has been referenced.
Node* addFootnoteItem(Markdown& p, Node* list, std::size_t i);

}  // namespace tarnwick
