// What the HTML renderer's link flags ask of a destination: whether it is relative, whether it
// is safe to link to, and the destination with the renderer's absolute prefix.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The destination's scheme as a browser reads it (character references decoded, leading
// controls and spaces dropped, tabs and line breaks removed), lower-cased; empty when it has
// none, that is, when no ":" comes before the first "/", "?" or "#" or what precedes the ":" is
// no scheme name.
std::string linkScheme(std::string_view destination);

// A destination without a scheme that does not start with two slashes (which name another
// host; a browser reads a backslash there as a slash): a path on this site or a fragment of
// this page. Read as linkScheme reads it.
bool isRelativeLink(std::string_view destination);

// A destination without a scheme, or one whose scheme is http, https, ftp or mailto.
bool isSafeLink(std::string_view destination);

// `destination` with `prefix` before it when the prefix is not empty and the destination is
// relative and no fragment ("#..."): joined by one "/" unless one of them already has it there.
std::string withAbsPrefix(std::string_view prefix, std::string_view destination);

}  // namespace tarnwick
