// The first of two passes over a document that may hold definitions. A paragraph may use a
// definition that stands after it, so before anything is written, the block phase reads the
// whole document once in a mode that only collects: nothing is rendered, no inline node is
// made, the blocks that hold no definition (paragraphs, headings, rules, code and HTML blocks)
// are only measured, and the others are let go as they are read. The writing pass then reads
// the document again with every definition known, as one without definitions is read.
//
// Definitions are recorded by the block readers that meet them (`isReference` for link
// reference definitions), while `Markdown::definitionsKnown` is false; the second pass sets it,
// and the readers then consume definitions without recording them. Another kind of definition
// is collected the same way: its reader records it when `definitionsKnown` is false, in storage
// that outlives the pass's nodes and working buffers (all let go), and `mayHoldDefinitions`
// answers true for every input that may hold one.
//
// Every definition holds "]:" (see `mayHoldDefinitions`), so the pass reads only what can hold
// one: a quote or an item whose bytes hold no "]:" is measured but its text is neither gathered
// nor read, and the reading stops before the first block of the input that starts past its
// last "]:".
#pragma once

#include <string_view>

namespace tarnwick {

struct Markdown;

// Whether `input` may hold a definition. False only when it holds none.
bool mayHoldDefinitions(std::string_view input);

// Whether `bytes`, a quote's or an item's being read by the collecting pass, may hold a
// definition: as `mayHoldDefinitions`, with what a search of the input found remembered.
bool holdsDefinitionMark(Markdown& p, std::string_view bytes);

// Reads every definition of `input` into `p` and leaves `p` as it was before, but for the
// definitions, with `definitionsKnown` set.
void collectDefinitions(Markdown& p, std::string_view input);

}  // namespace tarnwick
