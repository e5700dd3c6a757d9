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

#include "bytewise/quote.h"
#include "tarnwick/node.h"

namespace tarnwick::dump {

// The tree dump's quoting (bytewise/quote.h): single quotes, control bytes as \xNN, bytes from
// 0x80 up unchanged. The engine's tests use these too.
inline void appendEscaped(std::string& out, std::string_view s) {
  bytewise::AppendEscaped(out, s, bytewise::kTreeText);
}

inline void appendQuoted(std::string& out, std::string_view s) {
  bytewise::AppendQuoted(out, s, bytewise::kTreeText);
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
      if (n.IsTitleblock()) out += " titleblock=true";
      if (!n.HeadingID().empty()) {
        out += " id=";
        appendQuoted(out, n.HeadingID());
      }
      break;
    case NodeType::CodeBlock:
      if (n.IsFenced()) {
        out += " fenced info=";
        appendQuoted(out, n.Info());
      }
      break;
    case NodeType::TableCell:
      if (n.IsHeader()) out += " header";
      if (n.Align() != CellAlign::None) {
        static constexpr const char* names[] = {"", "left", "center", "right"};
        out += " align=";
        out += names[static_cast<int>(n.Align())];
      }
      break;
    case NodeType::List:
      appendFlags(out, n.ListFlags());
      out += n.Tight() ? " tight=true" : " tight=false";
      if (n.IsFootnotesList()) out += " footnotes=true";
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
      if (n.NoteID() != 0) out += " note=" + std::to_string(n.NoteID());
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
