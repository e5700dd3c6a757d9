// The HTML renderer.
#include "tarnwick/html.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "tarnwick/esc.h"
#include "tarnwick/linkcheck.h"

namespace tarnwick {

namespace {

// Writes a document tree as HTML, one node visit at a time. RenderHeader comes first, since it
// reads the link options again; RenderNode then picks a writer by node type, and RenderFooter ends
// the page. A container is visited on entering and on leaving, and its closing tag waits for the
// second visit. The visits share state and so must come in document order: the last text byte for
// typographic marks, the count of open special lists, and the heading ids taken with the log that
// can undo them. Opening tags that can carry attributes are kept without their ">", which tag()
// adds.
constexpr std::string_view pTag = "<p>", pCloseTag = "</p>";
constexpr std::string_view blockquoteTag = "<blockquote>", blockquoteCloseTag = "</blockquote>";
constexpr std::string_view ulTag = "<ul", ulCloseTag = "</ul>";
constexpr std::string_view olTag = "<ol", olCloseTag = "</ol>";
constexpr std::string_view liTag = "<li>", liCloseTag = "</li>";
constexpr std::string_view dlTag = "<dl", dlCloseTag = "</dl>";
constexpr std::string_view dtTag = "<dt>", dtCloseTag = "</dt>";
constexpr std::string_view ddTag = "<dd>", ddCloseTag = "</dd>";
constexpr std::array<std::string_view, 6> hTags = {"<h1", "<h2", "<h3", "<h4", "<h5", "<h6"};
constexpr std::array<std::string_view, 6> hCloseTags = {"</h1>", "</h2>", "</h3>",
                                                        "</h4>", "</h5>", "</h6>"};
constexpr std::string_view hrTag = "<hr>", brTag = "<br>";
constexpr std::string_view hrXHTMLTag = "<hr />", brXHTMLTag = "<br />";
constexpr std::string_view emTag = "<em>", emCloseTag = "</em>";
constexpr std::string_view strongTag = "<strong>", strongCloseTag = "</strong>";
constexpr std::string_view delTag = "<del>", delCloseTag = "</del>";
constexpr std::string_view aTag = "<a", aCloseTag = "</a>";

constexpr std::string_view codeTag = "<code", codeCloseTag = "</code>";
constexpr std::string_view inlineCodeTag = "<code>";
constexpr std::string_view preTag = "<pre>", preCloseTag = "</pre>";
constexpr std::string_view spaceBytes = " ", gtBytes = ">";
constexpr std::string_view quoteBytes = "\"";
constexpr std::string_view hrefAttr = "href=\"", titleAttr = "title=\"";
// The flags that change how a link is written (htmllinks.cpp).
constexpr HTMLFlags kLinkFlags = HTMLOmitLinks | HTMLSafeLinksOnly | HTMLRelNofollow |
                                 HTMLRelNoreferrer | HTMLRelNoopener | HTMLTargetBlank;
// An attribute opener runs up to and including the opening quote; tag() adds the value and the
// closing quote. This one also holds the start of the value, so "cpp" comes out as language-cpp.
constexpr std::string_view classLanguageAttr = "class=\"language-";
constexpr std::string_view classAttr = "class=\"";
constexpr std::string_view idAttr = "id=\"", alignAttr = "align=\"";
constexpr std::string_view tableTag = "<table>", tableCloseTag = "</table>";
constexpr std::string_view theadTag = "<thead>", theadCloseTag = "</thead>";
constexpr std::string_view tbodyTag = "<tbody>", tbodyCloseTag = "</tbody>";
constexpr std::string_view trTag = "<tr>", trCloseTag = "</tr>";
constexpr std::string_view thTag = "<th", thCloseTag = "</th>";
constexpr std::string_view tdTag = "<td", tdCloseTag = "</td>";

// Empty means no alignment, and renderTableCell then leaves the attribute out.
std::string_view alignName(CellAlign a) {
  switch (a) {
    case CellAlign::Left:
      return "left";
    case CellAlign::Center:
      return "center";
    case CellAlign::Right:
      return "right";
    default:
      return {};
  }
}

// Has the same shape as escapeHTML and escLink so that a TagAttr can carry it. Use it only for
// fixed words such as "title" or "left": a quote in the value would end the attribute.
void writeUnescaped(std::string& w, std::string_view s) {
  w.append(s);
}

// Levels outside 1 to 5 are written as h6.
std::size_t headingIndex(int level) {
  // Level 1 gives 0 and level 5 gives 4, while 0, 6 or 9 give 5, so the index stays inside the
  // six-entry tag tables.
  return level >= 1 && level <= 5 ? level - 1 : 5;
}

// Takes null, so callers can pass a parent or a sibling without checking it first.
bool isType(const Node* n, NodeType t) {
  return n != nullptr && n->Type == t;
}

bool isBlockBefore(const Node* prev) {
  if (prev == nullptr) return false;
  switch (prev->Type) {
    case NodeType::BlockQuote:
    case NodeType::List:
    case NodeType::Paragraph:
    case NodeType::Heading:
    case NodeType::HorizontalRule:
    case NodeType::HTMLBlock:
    case NodeType::CodeBlock:
    case NodeType::Table:
      return true;
    default:
      return false;
  }
}

// The tags of a list by its bits.
std::string_view listTag(ListType flags) {
  // The definition bit is tested before the ordered one, here and in listCloseTag alike; the two
  // must choose the same way or the tags would not pair.
  if ((flags & ListDefinition) != 0) return dlTag;
  return (flags & ListOrdered) != 0 ? olTag : ulTag;
}
std::string_view listCloseTag(ListType flags) {
  if ((flags & ListDefinition) != 0) return dlCloseTag;
  return (flags & ListOrdered) != 0 ? olCloseTag : ulCloseTag;
}

// A paragraph directly inside an item of a tight list is written without its tags.
bool isSuppressedParagraph(const Node* para) {
  const Node* item = para->Parent;
  if (item == nullptr || !isType(item->Parent, NodeType::List)) return false;
  if (item->Parent->Tight()) return true;
  // A term always, and a definition unless it is written in paragraphs.
  const ListType flags = item->ListFlags();
  // Reached only for loose lists. The mask looks at two bits at once: a definition without
  // ListItemHasBlock matches and loses its tags, one with both bits keeps them, and an ordinary
  // item, lacking ListDefinition, keeps them too.
  return (flags & ListTerm) != 0 || (flags & (ListDefinition | ListItemHasBlock)) == ListDefinition;
}

// Whether the block ends its item. Read only on the leaving visits of the kinds that
// LeavesByWhatFollows names: the engine holds those until it knows whether a block follows.
bool endsItem(const Node* block) {
  return isType(block->Parent, NodeType::Item) && block->Next == nullptr;
}

}  // namespace

// The base class is built before sr, so Flags already holds the value moved out of params.
HTMLRenderer::HTMLRenderer(HTMLRendererParameters params)
    : HTMLRendererParameters(std::move(params)), sr(NewSmartypantsRenderer(Flags)) {
  if (FootnoteReturnLinkContents.empty()) FootnoteReturnLinkContents = "<sup>[return]</sup>";
  readLinkOptions();
}

void HTMLRenderer::readLinkOptions() {
  // While this is false, renderLink can take its short path, which writes the destination and
  // title and looks at no option.
  linksAsAsked = (Flags & kLinkFlags) != 0 || !AbsolutePrefix.empty();
}

std::shared_ptr<HTMLRenderer> NewHTMLRenderer(HTMLRendererParameters params) {
  return std::make_shared<HTMLRenderer>(std::move(params));
}

void TagAttrs::push_back(const TagAttr& attr) {
  // The capacity is fixed. Running past it stops the program rather than dropping an attribute
  // unnoticed.
  if (size_ == attrs_.size()) {
    std::fputs("A tag has more attributes than TagAttrs holds\n", stderr);
    std::abort();
  }
  attrs_[size_++] = attr;
}

TagAttrs appendLanguageAttr(TagAttrs attrs, std::string_view info) {
  if (info.empty()) return attrs;
  std::size_t end = info.find_first_of(" \t");
  // Only the first word names the language: "cpp numbered" gives "cpp". Without a blank, end is
  // npos and substr keeps the whole string.
  std::string_view lang = info.substr(0, end);
  // The info string is the writer's text: its references are decoded and the result escaped,
  // so a quote in it cannot end the attribute.
  attrs.push_back({classLanguageAttr, lang, escLink});
  return attrs;
}

void HTMLRenderer::out(std::string& w, std::string_view s) {
  w.append(s);
  // The length of the latest piece written through out() or tag(). Code that appends to w directly
  // leaves it as it was.
  lastOutputLen = static_cast<std::int64_t>(s.size());
}

void HTMLRenderer::tag(std::string& w, std::string_view name, const TagAttrs& attrs) {
  w.append(name);
  for (const TagAttr& attr : attrs.view()) {
    w.append(spaceBytes);
    w.append(attr.open);
    attr.write(w, attr.value);
    w.append(quoteBytes);
  }
  w.append(gtBytes);
  // Counts just the closing ">", as if that had been the last piece given to out().
  lastOutputLen = 1;
}

void HTMLRenderer::outHRTag(std::string& w) {
  out(w, (Flags & HTMLXHTMLStyle) != 0 ? hrXHTMLTag : hrTag);
}

void HTMLRenderer::RenderHeader(std::string& w, Node* ast) {
  readLinkOptions();  // parameters changed after construction count from here
  if ((Flags & HTMLWholePage) != 0) writeDocumentHeader(w);
  if ((Flags & HTMLContentsList) != 0) writeTOC(w, ast);
}

void HTMLRenderer::RenderFooter(std::string& w, Node*) {
  if ((Flags & HTMLWholePage) != 0) writeDocumentFooter(w);
}

void HTMLRenderer::renderList(std::string& w, Node* node, bool entering) {
  const Node* parent = node->Parent;
  if (entering) {
    cr(w);
    if (isType(parent, NodeType::Item) && isType(parent->Parent, NodeType::List) &&
        parent->Parent->Tight()) {
      cr(w);
    }
    tag(w, listTag(node->ListFlags()));
    cr(w);
    // Kept in step with the decrement on leaving, so nested definition lists count 2. RenderNode
    // asks renderSpecialItem only while the count is above 0.
    if ((node->ListFlags() & ListDefinition) != 0) ++specialListsOpen;
    return;
  }
  out(w, listCloseTag(node->ListFlags()));
  if ((node->ListFlags() & ListDefinition) != 0) --specialListsOpen;
  // A list that ends its item writes no break here, so the item's closing tag follows it directly.
  if (isType(parent, NodeType::Item) && !endsItem(node)) cr(w);
  if (isType(parent, NodeType::Document) || isType(parent, NodeType::BlockQuote)) cr(w);
}

void HTMLRenderer::renderItem(std::string& w, Node* node, bool entering) {
  if (entering) {
    typoLast = ' ';
    const Node* list = node->Parent;
    // In a loose list every item but the first asks for a break before it; items of a tight list
    // do not.
    if (node->Prev != nullptr && list != nullptr && !list->Tight() &&
        (list->ListFlags() & ListDefinition) == 0) {
      cr(w);
    }
    out(w, liTag);
    return;
  }
  out(w, liCloseTag);
  cr(w);
}

bool HTMLRenderer::renderSpecialItem(std::string& w, Node* node, bool entering) {
  // The parent list has to be asked, because addFootnoteItem gives its items the plain flags of an
  // ordered list. The item must therefore have a parent.
  if (node->Parent->IsFootnotesList()) {
    renderFootnoteItem(w, node, entering);
    return true;
  }
  const ListType flags = node->ListFlags();
  // False hands the item back to RenderNode, which writes it with renderItem. This happens for an
  // ordinary list nested in a definition list.
  if ((flags & ListDefinition) == 0) return false;
  const bool term = (flags & ListTerm) != 0;
  if (entering) {
    out(w, term ? dtTag : ddTag);
    return true;
  }
  out(w, term ? dtCloseTag : ddCloseTag);
  cr(w);
  return true;
}

void HTMLRenderer::renderParagraph(std::string& w, Node* node, bool entering) {
  // Set before the early return, so that text in a tight item also starts as if after a space and
  // takes nothing from the block before it.
  typoLast = ' ';
  if (isSuppressedParagraph(node)) return;
  if (entering) {
    if (isBlockBefore(node->Prev)) cr(w);
    // The first paragraph of a quote has no previous sibling, so the test above cannot hold for
    // it; at most one of the two asks for a break.
    if (isType(node->Parent, NodeType::BlockQuote) && node->Prev == nullptr) cr(w);
    out(w, pTag);
    return;
  }
  // The return link goes inside the note's last paragraph, before its closing tag. The order of
  // the tests matters: endsItem proves that the parent is an item before that item's list is read.
  if (footnoteItem > 0 && endsItem(node) && node->Parent->Parent->IsFootnotesList()) {
    writeFootnoteReturnLink(w);
  }
  out(w, pCloseTag);
  if (!endsItem(node)) cr(w);
}

std::string_view HTMLRenderer::ensureUniqueHeadingID(std::string_view id) {
  HeadingIDRegistry::Undo undo;
  const std::string_view taken = headingIDs.take(id, undo);
  // Logging takes no further id, so the view in taken still holds when it is returned.
  logHeadingID(undo);
  return taken;
}

// The ids share the footnote references' log, so that one mark covers both: an entry below 0
// stands for a take of the undo record -1 - entry. Without a mark, nothing will be given back.
void HTMLRenderer::logHeadingID(const HeadingIDRegistry::Undo& undo) {
  // The take is still counted, though no record of it is stored.
  if (!refsMarked) {
    ++footnoteRefsKept;
    return;
  }
  // With a mark set and no ids taken, three headings "intro" become intro, intro-1 and intro-2.
  // The first stores an entry and gets record 0; the second cannot merge with a storing take and
  // gets record 1; the third merges into record 1.
  if (headingIDUndo.empty() || !headingIDs.merge(headingIDUndo.back(), undo)) {
    headingIDUndo.push_back(undo);
  }
  // One entry per take, merged or not, so that undoing the log entry by entry gives back one id
  // each time. The three headings above log -1, -2 and -2.
  footnoteRefLog.push_back(-static_cast<int>(headingIDUndo.size()));
}

void HTMLRenderer::forgetHeadingID() {
  // Needs a record, so call it only for a log entry below 0, latest first. A record that stands
  // for two takes survives the first call and is dropped by the second.
  if (headingIDs.giveBack(headingIDUndo.back())) headingIDUndo.pop_back();
}

// Takes a new id on each call, so a heading must ask just once. The prefix and suffix are added
// after the id is made unique, so the registry sees bare ids. The view points into headingIDText
// and holds until the next call.
std::string_view HTMLRenderer::headingIDAttr(const Node* heading) {
  headingIDText = HeadingIDPrefix;
  headingIDText += ensureUniqueHeadingID(heading->HeadingID());
  headingIDText += HeadingIDSuffix;
  return headingIDText;
}

void HTMLRenderer::renderHeading(std::string& w, Node* node, bool entering) {
  std::size_t i = headingIndex(node->Level());
  if (entering) {
    typoLast = ' ';
    cr(w);
    TagAttrs attrs;
    if (node->IsTitleblock()) attrs.push_back({classAttr, "title", writeUnescaped});
    // Only the entering visit asks for the id; asking again on leaving would use up a suffix. The
    // id is escaped because one written as "{#id}" may hold a quote.
    if (!node->HeadingID().empty()) attrs.push_back({idAttr, headingIDAttr(node), escapeHTML});
    tag(w, hTags[i], attrs);
    return;
  }
  out(w, hCloseTags[i]);
  if (!endsItem(node)) cr(w);
}

void HTMLRenderer::renderCodeBlock(std::string& w, Node* node) {
  cr(w);
  out(w, preTag);
  tag(w, codeTag, appendLanguageAttr({}, node->Info()));
  escapeHTML(w, node->Literal);
  out(w, codeCloseTag);
  out(w, preCloseTag);
  // Tests the parent alone, not endsItem: that needs a leaving visit held until the next block is
  // known, and a code block is written in one call.
  if (!isType(node->Parent, NodeType::Item)) cr(w);
}

void HTMLRenderer::renderTablePart(std::string& w, Node* node, bool entering) {
  std::string_view open, close;
  switch (node->Type) {
    case NodeType::Table:
      if (entering) cr(w);
      open = tableTag;
      close = tableCloseTag;
      break;
    case NodeType::TableHead:
      open = theadTag;
      close = theadCloseTag;
      break;
    case NodeType::TableBody:
      open = tbodyTag;
      close = tbodyCloseTag;
      break;
    // RenderNode sends only the four table kinds here, so what remains is a row.
    default:
      open = trTag;
      close = trCloseTag;
      break;
  }
  out(w, entering ? open : close);
  cr(w);
}

void HTMLRenderer::renderTableCell(std::string& w, Node* node, bool entering) {
  const bool header = node->IsHeader();
  if (!entering) {
    out(w, header ? thCloseTag : tdCloseTag);
    cr(w);
    return;
  }
  TagAttrs attrs;
  if (std::string_view align = alignName(node->Align()); !align.empty()) {
    attrs.push_back({alignAttr, align, writeUnescaped});
  }
  tag(w, header ? thTag : tdTag, attrs);
}

void HTMLRenderer::renderLink(std::string& w, Node* node, bool entering) {
  // Footnote references come first, so the link options do not touch them. They are written whole
  // on entering, and leaving writes nothing.
  if (node->NoteID() > 0) {
    if (entering) renderFootnoteRef(w, node);
    return;
  }
  if (linksAsAsked) {
    renderLinkAsAsked(w, node, entering);
    return;
  }
  if (!entering) {
    out(w, aCloseTag);
    return;
  }
  TagAttrs attrs;
  attrs.push_back({hrefAttr, node->Destination(), escLink});
  if (const auto t = node->Title(); t.has_value() && !t->empty()) {
    attrs.push_back({titleAttr, *t, escapeHTML});
  }
  tag(w, aTag, attrs);
}

void HTMLRenderer::renderImage(std::string& w, Node* node, bool entering) {
  if (entering) {
    // The alt value stays open between the two visits, and the text of the children is written
    // into it. The leaving visit closes the quote.
    out(w, "<img src=\"");
    if (AbsolutePrefix.empty()) {
      escLink(w, node->Destination());
    } else {
      escLink(w, withAbsPrefix(AbsolutePrefix, node->Destination()));
    }
    out(w, "\" alt=\"");
    return;
  }
  if (const auto t = node->Title(); t.has_value()) {
    // The leading quote ends alt; the title's own quote is closed by the last line, which closes
    // alt instead when there is no title.
    out(w, "\" title=\"");
    escapeHTML(w, *t);
  }
  out(w, "\" />");
}

void HTMLRenderer::renderTypographic(std::string& w, Node* node) {
  // The byte that ended the previous text lets a quote at the start of this node be judged by what
  // came before it.
  const char before = typoLast;
  std::string text;
  sr.Process(text, node->Literal, before);
  if (isType(node->Parent, NodeType::Link)) {
    escLink(w, text);
  } else {
    escapeHTML(w, text);
  }
  // Taken from the source text, not the converted one, so the next node sees the byte as written.
  // An empty node leaves the earlier byte in place.
  if (!node->Literal.empty()) typoLast = node->Literal.back();
}

WalkStatus HTMLRenderer::RenderNode(std::string& w, Node* node, bool entering) {
  switch (node->Type) {
    case NodeType::Document:
      break;
    case NodeType::BlockQuote:
      if (entering) {
        cr(w);
        out(w, blockquoteTag);
      } else {
        out(w, blockquoteCloseTag);
        cr(w);
      }
      break;
    case NodeType::List:
      if (node->IsFootnotesList()) {
        renderFootnotesList(w, node, entering);
      } else {
        renderList(w, node, entering);
      }
      break;
    case NodeType::Item:
      // Items of footnote and definition lists are told apart only while such a list is open.
      if (specialListsOpen == 0 || !renderSpecialItem(w, node, entering)) {
        renderItem(w, node, entering);
      }
      break;
    case NodeType::Paragraph:
      renderParagraph(w, node, entering);
      break;
    case NodeType::Heading:
      renderHeading(w, node, entering);
      break;
    case NodeType::HorizontalRule:
      cr(w);
      outHRTag(w);
      cr(w);
      break;
    // Inline tags leave typoLast alone, so text just inside or after them is still judged by the
    // text before the tag.
    case NodeType::Emph:
      out(w, entering ? emTag : emCloseTag);
      break;
    case NodeType::Strong:
      out(w, entering ? strongTag : strongCloseTag);
      break;
    case NodeType::Del:
      out(w, entering ? delTag : delCloseTag);
      break;
    case NodeType::Link:
      renderLink(w, node, entering);
      break;
    case NodeType::Image:
      // Both tests run on either visit, so an omitted image cannot leave half of its tag behind.
      if ((Flags & HTMLOmitImages) != 0) return WalkSkip;
      if ((Flags & HTMLSafeLinksOnly) != 0 && !isSafeLink(node->Destination())) return WalkSkip;
      renderImage(w, node, entering);
      break;
    case NodeType::Text:
      // Text directly in an image is part of its alt value: it skips the typographic step and goes
      // to escapeHTML below.
      if ((Flags & HTMLTypographic) != 0 && !isType(node->Parent, NodeType::Image)) {
        renderTypographic(w, node);
      } else if (isType(node->Parent, NodeType::Link)) {
        escLink(w, node->Literal);
      } else {
        escapeHTML(w, node->Literal);
      }
      break;
    case NodeType::HTMLBlock:
      if ((Flags & HTMLOmitRawHTML) != 0) break;
      cr(w);
      out(w, node->Literal);
      cr(w);
      break;
    case NodeType::CodeBlock:
      renderCodeBlock(w, node);
      break;
    case NodeType::Softbreak:
      cr(w);
      break;
    case NodeType::Hardbreak:
      out(w, (Flags & HTMLXHTMLStyle) != 0 ? brXHTMLTag : brTag);
      cr(w);
      break;
    case NodeType::Code:
      out(w, inlineCodeTag);
      escapeHTML(w, node->Literal);
      out(w, codeCloseTag);
      break;
    case NodeType::HTMLSpan:
      if ((Flags & HTMLOmitRawHTML) != 0) break;
      out(w, node->Literal);
      break;
    case NodeType::Table:
    case NodeType::TableHead:
    case NodeType::TableBody:
    case NodeType::TableRow:
      renderTablePart(w, node, entering);
      break;
    case NodeType::TableCell:
      renderTableCell(w, node, entering);
      break;
    default:
      // A new node type needs a case above before a tree may hold it, as an unknown one stops the
      // program.
      std::fprintf(stderr, "Unknown node type %lld\n", static_cast<long long>(node->Type));
      std::abort();
  }
  return WalkNext;
}

}  // namespace tarnwick
