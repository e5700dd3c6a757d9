// Fenced code blocks. The opening line is up to three spaces, a run of at least three
// backticks or tildes, and an info string (which a backtick run may not contain a backtick
// in); the block ends at a line of up to three spaces, a run of the same byte at least as
// long, and nothing but spaces or tabs, or at the end of the data it is read from (the end of
// the enclosing quote or list item). As everywhere in this engine a tab is one byte, never
// expanded, and a carriage return is an ordinary byte: a fence line ending in one does not
// close the block. The spaces before the opening fence are removed, up to as many, from every
// line of the block.
#include "tarnwick/fence.h"

#include <string>

#include "bytewise/ascii.h"
#include "tarnwick/block.h"

namespace tarnwick {

namespace {

std::size_t leadingSpaces(std::string_view data, std::size_t max) {
  std::size_t i = 0;
  while (i < max && i < data.size() && data[i] == ' ')
    ++i;
  return i;
}

bool isAsciiPunct(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// The info string with its backslash escapes removed; a view when it has none.
std::string_view unescapedInfo(Markdown& p, std::string_view info) {
  if (info.find('\\') == std::string_view::npos) return info;
  std::string& buf = p.tree.NewBuffer();
  for (std::size_t i = 0; i < info.size(); ++i) {
    if (info[i] == '\\' && i + 1 < info.size() && isAsciiPunct(info[i + 1])) ++i;
    buf += info[i];
  }
  return buf;
}

}  // namespace

bool openingFence(std::string_view data, Fence& f) {
  std::size_t i = leadingSpaces(data, 3);
  if (i >= data.size() || (data[i] != '`' && data[i] != '~')) return false;
  const char mark = data[i];
  const std::size_t run = skipChar(data, i, mark) - i;
  if (run < 3) return false;
  const std::size_t eol = skipUntilChar(data, i + run, '\n');
  std::string_view info = data.substr(i + run, eol - i - run);
  // A backtick in the info string would make "``` x `" an inline code span.
  if (mark == '`' && info.find('`') != std::string_view::npos) return false;
  f = {mark, run, i, eol < data.size() ? eol + 1 : eol, bytewise::TrimSpacesAndTabs(info)};
  return true;
}

bool closesFence(std::string_view line, const Fence& f) {
  std::size_t i = leadingSpaces(line, 3);
  const std::size_t end = skipChar(line, i, f.mark);
  if (end - i < f.length) return false;
  for (i = end; i < line.size() && line[i] != '\n'; ++i) {
    if (line[i] != ' ' && line[i] != '\t') return false;
  }
  return true;
}

std::size_t fencedCode(Markdown& p, std::string_view data) {
  Fence f;
  if (!openingFence(data, f)) return 0;
  const std::size_t first = f.lineLength;
  std::size_t beg = first;
  std::string* buf = f.indent > 0 && !p.collecting ? &p.tree.NewBuffer() : nullptr;
  std::size_t consumed = data.size();
  while (beg < data.size()) {
    std::size_t end = skipUntilChar(data, beg, '\n');
    end = end < data.size() ? end + 1 : end;
    std::string_view line = data.substr(beg, end - beg);
    if (closesFence(line, f)) {
      consumed = end;
      break;
    }
    if (buf != nullptr) buf->append(line.substr(leadingSpaces(line, f.indent)));
    beg = end;
  }
  // The collecting pass only needs to know where the block ends: it holds no definition.
  if (p.collecting) return consumed;
  std::string_view text = buf != nullptr ? std::string_view(*buf) : data.substr(first, beg - first);
  // Every line of the block ends in a line feed, the last one too.
  if (!text.empty() && text.back() != '\n') {
    if (buf == nullptr) {
      buf = &p.tree.NewBuffer();
      buf->assign(text);
    }
    *buf += '\n';
    text = *buf;
  }
  Node* node = p.addChild(NodeType::CodeBlock);
  node->Literal = text;
  node->SetInfo(unescapedInfo(p, f.info));
  node->SetFenced(true);
  return consumed;
}

}  // namespace tarnwick
