// The renderer's tests of link destinations.
#include "tarnwick/linkcheck.h"

#include <array>

#include "bytewise/ascii.h"
#include "charref/charref.h"

namespace tarnwick {

namespace {

// The bytes a browser reads: references decoded, as the renderer's href decodes them, tabs and
// line breaks taken out, leading controls and spaces dropped.
std::string readAsBrowser(std::string_view destination) {
  const std::string decoded = charref::Decode(destination, charref::Mode::Text);
  std::string read;
  for (char c : decoded) {
    if (bytewise::IsTabOrNewline(c)) continue;
    if (read.empty() && bytewise::IsC0ControlOrSpace(c)) continue;
    read.push_back(c);
  }
  return read;
}

constexpr bool isSlash(char c) {
  return c == '/' || c == '\\';  // a browser reads a backslash in a web address as a slash
}

std::string schemeOf(std::string_view read) {
  const std::size_t end = read.find_first_of(":/?#\\");
  if (end == std::string_view::npos || read[end] != ':' || end == 0) return {};
  if (!bytewise::IsAlpha(read[0])) return {};
  std::string scheme;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = read[i];
    if (!(bytewise::IsAlnum(c) || c == '+' || c == '-' || c == '.')) return {};
    scheme.push_back(bytewise::ToLower(c));
  }
  return scheme;
}

}  // namespace

std::string linkScheme(std::string_view destination) {
  return schemeOf(readAsBrowser(destination));
}

bool isRelativeLink(std::string_view destination) {
  const std::string read = readAsBrowser(destination);
  if (read.size() >= 2 && isSlash(read[0]) && isSlash(read[1])) return false;
  return schemeOf(read).empty();
}

bool isSafeLink(std::string_view destination) {
  const std::string scheme = linkScheme(destination);
  if (scheme.empty()) return true;
  for (std::string_view safe : {"http", "https", "ftp", "mailto"}) {
    if (scheme == safe) return true;
  }
  return false;
}

std::string withAbsPrefix(std::string_view prefix, std::string_view destination) {
  std::string out;
  if (prefix.empty() || destination.starts_with('#') || !isRelativeLink(destination)) {
    out.append(destination);
    return out;
  }
  out.append(prefix);
  if (!prefix.ends_with('/') && !destination.starts_with('/')) out.push_back('/');
  if (prefix.ends_with('/') && destination.starts_with('/')) destination.remove_prefix(1);
  out.append(destination);
  return out;
}

}  // namespace tarnwick
