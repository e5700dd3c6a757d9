// A plain-text dump of a parsed document tree, one node per line, indented two spaces per
// depth: the kind, the literal in quotes (escaped), and the data fields that matter for the
// kind. Used by the md-tree tool and by the engine's tests, so both show trees the same way.
// For example, "* a" gives
//   Document: ''
//     List: '' flags=0x10 tight=true
//       Item: '' flags=0x10 bullet='*' delim='.'
//         Paragraph: ''
//           Text: 'a'
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "tarnwick/node.h"

namespace tarnwick::dump {

// Appends `s` with \n \t \r \\ \' and other control bytes (below 0x20, and 0x7f) escaped;
// bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
inline void appendEscaped(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      default: {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", b);
          out += hex;
        } else {
          out += c;
        }
      }
    }
  }
}

inline void appendQuoted(std::string& out, std::string_view s) {
  out += '\'';
  appendEscaped(out, s);
  out += '\'';
}

inline void appendFlags(std::string& out, ListType flags) {
  char hex[32];
  std::snprintf(hex, sizeof hex, " flags=0x%02llx", static_cast<unsigned long long>(flags));
  out += hex;
}

// One line for `n`, without indentation. A block still holding raw text for the inline phase
// (only before `Parse` has finished) shows it as content='...' at the end of the line.
inline void appendNodeLine(std::string& out, const Node& n) {
  out += String(n.Type);
  out += ": ";
  appendQuoted(out, n.Literal);
  switch (n.Type) {
    case NodeType::Heading:
      out += " level=" + std::to_string(n.Level());
      break;
    case NodeType::List:
      appendFlags(out, n.ListFlags());
      out += n.Tight() ? " tight=true" : " tight=false";
      break;
    case NodeType::Item:
      appendFlags(out, n.ListFlags());
      out += " bullet=";
      appendQuoted(out, std::string(1, n.BulletChar()));
      out += " delim=";
      appendQuoted(out, std::string(1, n.Delimiter()));
      break;
    case NodeType::Link:
    case NodeType::Image:
      out += " dest=";
      appendQuoted(out, n.Destination());
      out += " title=";
      if (const auto title = n.Title(); title.has_value()) {
        appendQuoted(out, *title);
      } else {
        out += "absent";
      }
      break;
    default:
      break;
  }
  if (!n.content.empty()) {
    out += " content=";
    appendQuoted(out, n.content);
  }
  out += '\n';
}

// The whole tree below and including `root`, walked iteratively.
inline std::string Tree(Node* root) {
  std::string out;
  std::size_t depth = 0;
  root->Walk([&](Node* n, bool entering) {
    if (!entering) {
      --depth;
      return WalkNext;
    }
    out.append(2 * depth, ' ');
    appendNodeLine(out, *n);
    if (IsContainer(n->Type)) ++depth;
    return WalkNext;
  });
  return out;
}

}  // namespace tarnwick::dump
