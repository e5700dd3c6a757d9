// Which optional Markdown syntax the page function accepts: the host's setting
// PAGEWRIGHT_EXTENSIONS, a comma-separated list of feature names, or "default" for the engine's
// default set. Unset, the page function accepts the core syntax alone.
#pragma once

#include <optional>
#include <string_view>

#include "tarnwick/markdown.h"

namespace pagewright {

inline constexpr const char* kSyntaxSetting = "PAGEWRIGHT_EXTENSIONS";

// The extension set a value of the setting names, or nothing when it holds a word that names
// no feature (`unknown` then views it). Names are separated by commas, with spaces and tabs
// around them allowed; "default" stands for the engine's default set; an empty value names
// no feature at all.
std::optional<tarnwick::Extensions> ParseSyntax(std::string_view value, std::string_view& unknown);

// The extension set the environment asks for: 0 when the setting is unset. A value that names
// no set is logged as one line on standard error; the result is then nothing.
std::optional<tarnwick::Extensions> SyntaxFromEnvironment();

}  // namespace pagewright
