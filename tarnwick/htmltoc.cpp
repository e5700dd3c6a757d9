// The HTML renderer's table of contents (HTMLContentsList): before the document, a list of links
// to its headings, nested by level. A heading without an id gets "toc_N" (N its place among the
// document's headings), so that every entry has something to link to.
#include <string>
#include <vector>

#include "tarnwick/esc.h"
#include "tarnwick/html.h"

namespace tarnwick {

namespace {

// The heading's text as the contents show it: the text of its inline nodes, without markup,
// raw HTML or footnote references.
void appendHeadingText(std::string& text, Node* heading) {
  WalkWith(heading, [&text](Node* n, bool entering) {
    if (!entering) return WalkNext;
    if (n->Type == NodeType::Text || n->Type == NodeType::Code) text.append(n->Literal);
    if (n->Type == NodeType::Link && n->NoteID() > 0) return WalkSkip;
    return WalkNext;
  });
}

}  // namespace

void HTMLRenderer::writeTOC(std::string& w, Node* ast) {
  std::vector<Node*> headings;
  WalkWith(ast, [&headings](Node* n, bool entering) {
    if (entering && n->Type == NodeType::Heading && !n->IsTitleblock()) headings.push_back(n);
    return WalkNext;
  });
  if (headings.empty()) return;
  // The ids are taken here as the headings will take them, then given back, so that each
  // heading is written with the id its entry links to.
  const bool marked = refsMarked;
  const std::size_t mark = FootnoteRefsMark();
  std::vector<int> levels;  // of the lists open
  std::string text;
  w.append("<nav>\n\n");
  for (std::size_t k = 0; k < headings.size(); ++k) {
    Node* h = headings[k];
    if (h->HeadingID().empty()) h->SetHeadingID(tocIDs.emplace_back("toc_" + std::to_string(k)));
    const int level = h->Level();
    if (levels.empty() || level > levels.back()) {
      w.append(levels.empty() ? "<ul>\n<li>" : "\n<ul>\n<li>");
      levels.push_back(level);
    } else {
      while (levels.size() > 1 && level < levels.back()) {
        w.append("</li>\n</ul>");
        levels.pop_back();
      }
      w.append("</li>\n<li>");
    }
    w.append("<a href=\"#");
    escapeHTML(w, headingIDAttr(h));
    w.append("\">");
    text.clear();
    appendHeadingText(text, h);
    escapeHTML(w, text);
    w.append("</a>");
  }
  for (; !levels.empty(); levels.pop_back())
    w.append("</li>\n</ul>");
  w.append("\n\n");
  out(w, "</nav>\n");
  ForgetFootnoteRefsAfter(mark);
  refsMarked = marked;  // the log is as it was when the mark was taken
}

}  // namespace tarnwick
