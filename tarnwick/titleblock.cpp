// The title block: the "%" lines at the start of a document, joined into one heading.
#include "tarnwick/titleblock.h"

#include <string>

namespace tarnwick {

std::size_t titleBlock(Markdown& p, std::string_view data) {
  std::string_view title;  // a view while the title is one line
  std::string* joined = nullptr;
  std::size_t i = 0;
  while (i < data.size() && data[i] == '%') {
    std::size_t end = data.find('\n', i);
    end = end == std::string_view::npos ? data.size() : end;
    std::size_t b = i + 1;
    while (b < end && data[b] == ' ')
      ++b;
    const std::string_view line = data.substr(b, end - b);
    if (i == 0) {
      title = line;
    } else {
      if (joined == nullptr) joined = &p.tree.NewBuffer().assign(title);
      *joined += '\n';
      joined->append(line);
    }
    i = end < data.size() ? end + 1 : end;
  }
  if (joined != nullptr) title = *joined;
  while (!title.empty() && (title.back() == ' ' || title.back() == '\n'))
    title.remove_suffix(1);
  if (!title.empty()) {
    Node* h = p.addBlock(NodeType::Heading, title);
    h->SetLevel(1);
    h->SetIsTitleblock(true);
  }
  return i;
}

}  // namespace tarnwick
