// The HTML of footnotes: a reference is a superscript link to its note, and the notes follow
// the document in a division of their own, after a rule, as an ordered list whose items carry
// the anchors the references point at.
//
//   text<sup class="footnote-ref" id="fnref:1"><a href="#fn:1">1</a></sup>
//   <div class="footnotes">  <hr>  <ol> <li id="fn:1"><p>The note.</p></li> </ol>  </div>
//
// Anchors are "fn:N" for note N and "fnref:N" for its first reference ("fnref:N:K" for the
// K-th), after FootnoteAnchorPrefix, so ids stay unique when a note is referenced more than once.
// With HTMLFootnoteBackLinks, each note ends with a link back to its first reference, holding
// FootnoteReturnLinkContents as written (HTML); it goes inside the note's last paragraph, or
// before the end of the item when the note ends with another block.
#include <string>

#include "tarnwick/esc.h"
#include "tarnwick/html.h"

namespace tarnwick {

namespace {

constexpr std::string_view supTag = "<sup", supCloseTag = "</sup>";
constexpr std::string_view aTag = "<a", aCloseTag = "</a>";
constexpr std::string_view olTag = "<ol", olCloseTag = "</ol>";
constexpr std::string_view liTag = "<li", liCloseTag = "</li>";
constexpr std::string_view footnotesDivBytes = "<div class=\"footnotes\">";
constexpr std::string_view footnotesCloseDivBytes = "</div>";
constexpr std::string_view idAttr = "id=\"", hrefAttr = "href=\"", classAttr = "class=\"";

void writeUnescaped(std::string& w, std::string_view s) {
  w.append(s);
}

}  // namespace

std::string HTMLRenderer::footnoteAnchor(std::string_view kind, int note) const {
  std::string anchor = FootnoteAnchorPrefix;
  anchor += kind;
  anchor += std::to_string(note);
  return anchor;
}

void HTMLRenderer::renderFootnoteRef(std::string& w, Node* node) {
  const int note = node->NoteID();
  if (footnoteRefsSeen.size() <= static_cast<std::size_t>(note))
    footnoteRefsSeen.resize(static_cast<std::size_t>(note) + 1);
  const int seen = ++footnoteRefsSeen[static_cast<std::size_t>(note)];
  if (refsMarked) {
    footnoteRefLog.push_back(note);
  } else {
    ++footnoteRefsKept;  // nothing will cut it back
  }
  std::string id = footnoteAnchor("fnref:", note);
  if (seen > 1) id += ":" + std::to_string(seen);
  const std::string href = "#" + footnoteAnchor("fn:", note);
  const std::string number = std::to_string(note);

  TagAttrs sup;
  sup.push_back({classAttr, "footnote-ref", writeUnescaped});
  sup.push_back({idAttr, id, escapeHTML});
  tag(w, supTag, sup);
  TagAttrs a;
  a.push_back({hrefAttr, href, escapeHTML});
  tag(w, aTag, a);
  out(w, number);
  out(w, aCloseTag);
  out(w, supCloseTag);
}

void HTMLRenderer::ForgetFootnoteRefsAfter(std::size_t mark) {
  if (mark < footnoteRefsKept) return;  // kept already
  const std::size_t kept = mark - footnoteRefsKept;
  // Latest first: heading ids are undone in the order opposite to the one they were taken in.
  for (std::size_t i = footnoteRefLog.size(); i-- > kept;) {
    if (footnoteRefLog[i] < 0) {
      forgetHeadingID();
    } else {
      --footnoteRefsSeen[static_cast<std::size_t>(footnoteRefLog[i])];
    }
  }
  if (kept < footnoteRefLog.size()) footnoteRefLog.resize(kept);
}

void HTMLRenderer::KeepFootnoteRefs() {
  footnoteRefsKept += footnoteRefLog.size();
  footnoteRefLog.clear();
  headingIDUndo.clear();
  refsMarked = false;
}

void HTMLRenderer::renderFootnotesList(std::string& w, Node*, bool entering) {
  if (entering) {
    cr(w);
    out(w, footnotesDivBytes);
    cr(w);
    cr(w);
    outHRTag(w);
    cr(w);
    cr(w);
    tag(w, olTag);
    cr(w);
    ++specialListsOpen;
    footnoteItem = 0;
    return;
  }
  out(w, olCloseTag);
  cr(w);
  cr(w);
  out(w, footnotesCloseDivBytes);
  cr(w);
  --specialListsOpen;
  footnoteItem = 0;
}

void HTMLRenderer::renderFootnoteItem(std::string& w, Node* node, bool entering) {
  if (entering) {
    ++footnoteItem;
    if (node->Prev != nullptr) cr(w);
    const std::string id = footnoteAnchor("fn:", footnoteItem);
    TagAttrs attrs;
    attrs.push_back({idAttr, id, escapeHTML});
    tag(w, liTag, attrs);
    return;
  }
  const Node* last = node->LastChild;
  if (last == nullptr || last->Type != NodeType::Paragraph) writeFootnoteReturnLink(w);
  out(w, liCloseTag);
  cr(w);
}

void HTMLRenderer::writeFootnoteReturnLink(std::string& w) {
  if ((Flags & HTMLFootnoteBackLinks) == 0) return;
  const std::string href = "#" + footnoteAnchor("fnref:", footnoteItem);
  out(w, " ");
  TagAttrs a;
  a.push_back({hrefAttr, href, escapeHTML});
  a.push_back({classAttr, "footnote-return", writeUnescaped});
  tag(w, aTag, a);
  out(w, FootnoteReturnLinkContents);
  out(w, aCloseTag);
}

}  // namespace tarnwick
