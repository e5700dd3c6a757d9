// Block constructs, paragraphs and lists.
#include "tarnwick/block.h"

#include <algorithm>

namespace tarnwick {

// --- Paragraphs and blank lines ---

std::size_t isEmpty(std::string_view data) {
  if (data.empty()) return 0;
  std::size_t i = 0;
  while (i < data.size() && (data[i] == ' ' || data[i] == '\t'))
    ++i;
  if (i == data.size()) return i;
  return data[i] == '\n' ? i + 1 : 0;
}

void renderParagraph(Markdown& p, std::string_view data) {
  if (data.empty()) return;
  std::size_t beg = 0;
  while (beg < data.size() && data[beg] == ' ')
    ++beg;
  std::size_t end = data.size();
  if (end > beg && data[end - 1] == '\n') --end;
  while (end > beg && data[end - 1] == ' ')
    --end;
  p.addBlock(NodeType::Paragraph, data.substr(beg, end - beg));
}

std::size_t paragraph(Markdown& p, std::string_view data) {
  std::size_t i = 0;
  std::size_t prev = 0;
  while (i < data.size()) {
    std::string_view rest = data.substr(i);
    if (std::size_t n = isReference(p, rest, 4); n > 0) {
      renderParagraph(p, data.substr(0, i));
      return i + n;
    }
    if (std::size_t n = isEmpty(rest); n > 0) {
      renderParagraph(p, data.substr(0, i));
      return i + n;
    }
    if (i > 0) {
      if (int level = isUnderlinedHeading(rest); level > 0) {
        renderParagraph(p, data.substr(0, prev));
        std::string_view text = data.substr(prev, i - 1 - prev);
        while (!text.empty() && text.front() == ' ')
          text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
          text.remove_suffix(1);
        Node* h = p.addBlock(NodeType::Heading, text);
        h->Level = level;
        return skipUntilChar(data, i, '\n');
      }
    }
    if (isPrefixHeading(p, rest) || isHRule(rest)) {
      renderParagraph(p, data.substr(0, i));
      return i;
    }
    prev = i;
    i = skipUntilChar(data, i, '\n');
    if (i < data.size()) ++i;
  }
  renderParagraph(p, data);
  return data.size();
}

// --- Small scanners ---

std::size_t skipChar(std::string_view data, std::size_t start, char c) {
  std::size_t i = start;
  while (i < data.size() && data[i] == c)
    ++i;
  return i;
}

std::size_t skipUntilChar(std::string_view text, std::size_t start, char c) {
  if (start >= text.size()) return text.size();
  std::size_t i = text.find(c, start);
  return i == std::string_view::npos ? text.size() : i;
}

// --- Seams filled by the block constructs (headings, HTML, rules, quotes, code, lists) ---

bool isPrefixHeading(Markdown&, std::string_view) {
  return false;
}
std::size_t prefixHeading(Markdown&, std::string_view) {
  return 0;
}
int isUnderlinedHeading(std::string_view) {
  return 0;
}
std::size_t html(Markdown&, std::string_view, bool) {
  return 0;
}
bool isHRule(std::string_view) {
  return false;
}
std::size_t quotePrefix(std::string_view) {
  return 0;
}
std::size_t quote(Markdown&, std::string_view) {
  return 0;
}
std::size_t code(Markdown&, std::string_view) {
  return 0;
}
std::size_t uliPrefix(std::string_view) {
  return 0;
}
std::size_t oliPrefix(std::string_view) {
  return 0;
}
std::size_t list(Markdown&, std::string_view, ListType) {
  return 0;
}

}  // namespace tarnwick
