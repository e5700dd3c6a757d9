// The page function's work, apart from its standard input and output: a Markdown document in,
// the sanitised HTML fragment and one line feed out. Installed as the library pagewright, the one
// call from Markdown to safe HTML.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "hugepage/buffer.h"
#include "tarnwick/markdown.h"

namespace pagewright {

// Renders `markdown` with the core syntax and the optional features of `extensions`, sanitises
// the HTML with the user-generated-content policy and adds one line feed. The HTML goes from
// the engine to the sanitiser in pieces as it is written (tarnwick::RunInPieces into a
// scourwell::Sanitizer), so a long document's HTML is never held whole. `doneWithInput`, when
// given, is called as soon as `markdown` is no longer read, so that a caller may give its memory
// back before the page is finished.
//
// Every input is a document: nothing fails but memory, which throws std::bad_alloc (and whatever
// `doneWithInput` throws). Calls on separate threads do not share state.
std::string Page(std::string_view markdown, const std::function<void()>& doneWithInput = {},
                 tarnwick::Extensions extensions = 0);

// Page's bytes in the buffer they were written to, without a copy: a large page is on huge pages
// (hugepage/mapped.h), the room past it given back.
hugepage::Buffer PageBuffer(std::string_view markdown,
                            const std::function<void()>& doneWithInput = {},
                            tarnwick::Extensions extensions = 0);

}  // namespace pagewright
