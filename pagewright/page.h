// The page function's work, apart from its standard input and output: a Markdown document in,
// the sanitised HTML fragment and one line feed out.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pagewright {

// Renders `markdown` with the core syntax, sanitises the HTML with the user-generated-content
// policy and adds one line feed. `doneWithInput`, when given, is called as soon as `markdown`
// is no longer read, so that a caller may give its memory back before the sanitiser runs.
std::string Page(std::string_view markdown, const std::function<void()>& doneWithInput = {});

}  // namespace pagewright
