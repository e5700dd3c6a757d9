// Heading identifiers. An explicit one is "{#id}" ending the heading text, after optional
// spaces: the id is one or more bytes other than space, tab and "}". A made one keeps the
// letters, digits, "-" and "_" of the raw text (so the markers of emphasis and code vanish,
// while a link's destination stays part of it) with spaces and tabs as "-", and is left out
// when nothing is kept. Bytes from 0x80 up are kept as they are, so text in any script keeps
// its letters.
#include "tarnwick/heading_ids.h"

#include <string>

#include "bytewise/ascii.h"

namespace tarnwick {

namespace {

// Splits "{#id}" off the end of `text`; the id, or empty when `text` does not end in one or
// nothing would be left of the heading.
std::string_view explicitID(std::string_view& text) {
  if (text.size() < 4 || text.back() != '}') return {};
  const std::size_t open = text.rfind("{#");
  if (open == std::string_view::npos || open == 0) return {};
  std::string_view id = text.substr(open + 2, text.size() - open - 3);
  if (id.empty() || id.find_first_of(" \t}") != std::string_view::npos) return {};
  std::string_view rest = text.substr(0, open);
  while (!rest.empty() && rest.back() == ' ')
    rest.remove_suffix(1);
  if (rest.empty()) return {};
  text = rest;
  return id;
}

}  // namespace

std::string makeHeadingID(std::string_view text) {
  std::string id;
  id.reserve(text.size());
  for (char c : text) {
    if (bytewise::IsAlnum(c) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
      id += bytewise::ToLower(c);
    } else if (c == ' ' || c == '\t') {
      id += '-';
    }
  }
  return id;
}

std::string_view headingID(Markdown& p, std::string_view& text) {
  if ((p.extensions & ExtExplicitHeadingIDs) != 0) {
    if (std::string_view id = explicitID(text); !id.empty()) return id;
  }
  if ((p.extensions & ExtAutoHeadingIDs) == 0) return {};
  std::string id = makeHeadingID(text);
  if (id.empty()) return {};
  return p.tree.Keep(std::move(id));
}

}  // namespace tarnwick
