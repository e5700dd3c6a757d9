// Definition lists (ExtDefinitionLists), read where the paragraph rule meets a definition marker.
//
// The syntax, fitted to this engine's paragraph rule:
// - A term is one line of a paragraph directly followed by a line that starts with a definition
//   marker, ":" and a space or a tab, with no indentation before the ":". The lines of the
//   paragraph before the term stay a paragraph of their own (as before an underlined heading),
//   and the term is that line with its outer spaces removed. A term on a paragraph's first line
//   has no paragraph before it; a marker line with no line before it is text.
// - A definition is the text after the marker and the spaces after it, and the lines that follow
//   it: a line that is not blank belongs to it (up to four spaces or a tab of its indentation
//   removed), unless it starts, unindented, with a marker (the next definition of the same term)
//   or is a "#" heading or a rule, which end the list. After a blank line, a line indented by four
//   spaces or a tab continues the definition; a marker line starts the next definition; a line that
//   is a term (followed directly by a marker line, and not itself another construct) starts the
//   next entry of the same list; anything else ends the list.
// - A definition's text is parsed as blocks, so it can hold paragraphs, lists, code, quotes and
//   further definition lists, down to the nesting limit.
// - Tree: a `List` with `ListDefinition`; each term an `Item` with `ListDefinition | ListTerm`
//   holding a `Paragraph`; each definition an `Item` with `ListDefinition`. A definition after
//   a blank line, or with a blank line inside it, also has `ListItemHasBlock`: its paragraphs
//   are written in "<p>", those of the others and of the terms without. The list's `Tight` is
//   false; the items are handed to the block sink as they are read.
// - HTML: "<dl>", "<dt>" for terms, "<dd>" for definitions.
#pragma once

#include <cstddef>
#include <string_view>

#include "tarnwick/parser.h"

namespace tarnwick {

// `data` starts at a term line whose next line starts with a definition marker: adds the list
// and returns the bytes it takes.
std::size_t definitionList(Markdown& p, std::string_view data);

}  // namespace tarnwick
