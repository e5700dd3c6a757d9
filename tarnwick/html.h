// The HTML renderer: writes each node of the tree as HTML straight into the output buffer,
// following a newline discipline (`cr` only after output) that keeps blocks on their own lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tarnwick/heading_id_registry.h"
#include "tarnwick/markdown.h"

namespace tarnwick {

using HTMLFlags = std::int64_t;
inline constexpr HTMLFlags HTMLFlagsNone = 0;
inline constexpr HTMLFlags HTMLOmitRawHTML = 0x2;
inline constexpr HTMLFlags HTMLOmitImages = 0x4;
inline constexpr HTMLFlags HTMLOmitLinks = 0x8;
inline constexpr HTMLFlags HTMLSafeLinksOnly = 0x10;
inline constexpr HTMLFlags HTMLRelNofollow = 0x20;
inline constexpr HTMLFlags HTMLRelNoreferrer = 0x40;
inline constexpr HTMLFlags HTMLTargetBlank = 0x80;
inline constexpr HTMLFlags HTMLWholePage = 0x100;
inline constexpr HTMLFlags HTMLXHTMLStyle = 0x200;
inline constexpr HTMLFlags HTMLFootnoteBackLinks = 0x400;
inline constexpr HTMLFlags HTMLTypographic = 0x800;
inline constexpr HTMLFlags HTMLTypoFractions = 0x1000;
inline constexpr HTMLFlags HTMLTypoDashes = 0x2000;
inline constexpr HTMLFlags HTMLTypoLatexDashes = 0x4000;
inline constexpr HTMLFlags HTMLTypoAngledQuotes = 0x8000;
inline constexpr HTMLFlags HTMLTypoSpacedQuotes = 0x10000;
inline constexpr HTMLFlags HTMLContentsList = 0x20000;
inline constexpr HTMLFlags HTMLRelNoopener = 0x40000;

// The flags `Run` starts from before the caller's options apply.
inline constexpr HTMLFlags kDefaultHTMLFlags = 0x7A00;

struct HTMLRendererParameters {
  std::string AbsolutePrefix;
  std::string FootnoteAnchorPrefix;
  std::string FootnoteReturnLinkContents;
  std::string HeadingIDPrefix;
  std::string HeadingIDSuffix;
  std::string Title;
  std::string CSS;
  std::string Icon;
  HTMLFlags Flags = 0;
};

// Typographic substitution of text, under HTMLTypographic: quotes, dashes (HTMLTypoDashes,
// HTMLTypoLatexDashes), ellipses, (c), (r), (tm) and fractions (HTMLTypoFractions) become their
// characters, written as UTF-8.
struct SPRenderer {
  HTMLFlags flags = 0;
  // Appends `text` with the substitutions made. `before` is the byte before it in its block,
  // a space at the block's start; it tells an opening quote from a closing one.
  void Process(std::string& out, std::string_view text, char before) const;
};
SPRenderer NewSmartypantsRenderer(HTMLFlags flags);

// One attribute as `tag` writes it: `open` (the name, "=" and the opening quote), then `value`
// through `write`, which escapes it as the attribute needs, then the closing quote. Writing the
// value straight into the output spares building each attribute as a string of its own.
struct TagAttr {
  std::string_view open;
  std::string_view value;
  void (*write)(std::string& w, std::string_view value) = nullptr;
};

// The attributes of one tag, held in place rather than on the heap: no tag this renderer writes
// has more than a link's href and title but for links with the rel and target flags, which
// write theirs on a path of their own.
class TagAttrs {
 public:
  static constexpr std::size_t kCapacity = 2;

  // Stops the program when full, which only a new caller could make happen.
  void push_back(const TagAttr& attr);
  std::span<const TagAttr> view() const { return {attrs_.data(), size_}; }

 private:
  std::array<TagAttr, kCapacity> attrs_{};
  std::size_t size_ = 0;
};

class HTMLRenderer : public Renderer, public HTMLRendererParameters {
 public:
  explicit HTMLRenderer(HTMLRendererParameters params);

  void RenderFooter(std::string& w, Node* ast) override;
  void RenderHeader(std::string& w, Node* ast) override;
  WalkStatus RenderNode(std::string& w, Node* node, bool entering) override;

  // For a writer that may cut back what it has written and write it again, as the engine
  // writes a list read as tight until an item shows it is loose: a mark of the footnote
  // references (and heading ids) written so far; forgetting those written after a mark, which
  // are written again; and keeping all written so far, once nothing of them will be cut back.
  std::size_t FootnoteRefsMark() {
    refsMarked = true;
    return footnoteRefsKept + footnoteRefLog.size();
  }
  void ForgetFootnoteRefsAfter(std::size_t mark);
  void KeepFootnoteRefs();

 private:
  void out(std::string& w, std::string_view s);
  // Here, so that the many calls of the renderer's parts are made without a call.
  static constexpr std::string_view nlBytes = "\n";
  void cr(std::string& w) {
    if (lastOutputLen > 0) out(w, nlBytes);
  }
  void tag(std::string& w, std::string_view name, const TagAttrs& attrs = {});
  // The same with more attributes than TagAttrs holds (htmllinks.cpp).
  void tag(std::string& w, std::string_view name, std::span<const TagAttr> attrs);
  void outHRTag(std::string& w);

  void renderList(std::string& w, Node* node, bool entering);
  void renderItem(std::string& w, Node* node, bool entering);
  // Writes an item of a footnote or definition list; false for any other item.
  bool renderSpecialItem(std::string& w, Node* node, bool entering);
  void renderParagraph(std::string& w, Node* node, bool entering);
  void renderHeading(std::string& w, Node* node, bool entering);
  void renderCodeBlock(std::string& w, Node* node);
  void renderTablePart(std::string& w, Node* node, bool entering);
  void renderTableCell(std::string& w, Node* node, bool entering);
  // The heading's id as written: unique, with the prefix and suffix. Out of line, so that a
  // heading without one does not carry it.
  [[gnu::noinline]] std::string_view headingIDAttr(const Node* heading);
  // `id`, or `id` with the first "-N" suffix no heading of this document has taken yet.
  std::string_view ensureUniqueHeadingID(std::string_view id);
  void logHeadingID(const HeadingIDRegistry::Undo& undo);
  void forgetHeadingID();
  void renderLink(std::string& w, Node* node, bool entering);
  void renderImage(std::string& w, Node* node, bool entering);
  // Footnotes (html_footnotes.cpp).
  void renderFootnoteRef(std::string& w, Node* node);
  void renderFootnotesList(std::string& w, Node* node, bool entering);
  void renderFootnoteItem(std::string& w, Node* node, bool entering);
  void writeFootnoteReturnLink(std::string& w);
  std::string footnoteAnchor(std::string_view kind, int note) const;
  void renderLinkAsAsked(std::string& w, Node* node, bool entering);
  void readLinkOptions();
  void renderTypographic(std::string& w, Node* node);
  void writeDocumentHeader(std::string& w);
  void writeDocumentFooter(std::string& w);
  void writeTOC(std::string& w, Node* ast);

  std::int64_t lastOutputLen = 0;
  HeadingIDRegistry headingIDs;
  int specialListsOpen = 0;           // footnote and definition lists being written
  int footnoteItem = 0;               // the number of the note whose item is being written
  std::vector<int> footnoteRefsSeen;  // by note number: the references written so far
  // The references written that nothing will cut back: those before the last KeepFootnoteRefs,
  // and those written while no mark was taken after it, which are only counted.
  std::size_t footnoteRefsKept = 0;
  std::vector<int> footnoteRefLog;  // the notes of those written after it, in order
  bool refsMarked = false;          // a mark was taken since the last KeepFootnoteRefs
  // What each heading id in the log changed (the log holds its index), so that a heading
  // written again gets the same id.
  std::vector<HeadingIDRegistry::Undo> headingIDUndo;
  std::string headingIDText;  // the id attribute being written, prefix and suffix included
  SPRenderer sr;
  // The last byte of the text written typographically since a paragraph, heading or item began
  // (a space before any): it tells an opening quote from a closing one.
  char typoLast = ' ';
  // Whether a flag or the absolute prefix changes how links are written: one test per link
  // rather than two on the core configuration's path.
  bool linksAsAsked = false;
  std::deque<std::string> tocIDs;  // the ids the table of contents gave headings without one
};

std::shared_ptr<HTMLRenderer> NewHTMLRenderer(HTMLRendererParameters params);

// Returns `attrs`, with class="language-X" appended when `info` is not empty. The attribute
// views `info`, which must outlive the tag's writing.
TagAttrs appendLanguageAttr(TagAttrs attrs, std::string_view info);

}  // namespace tarnwick
