// Block constructs, paragraphs and lists. Each reader takes its construct from the front of the
// data (always the start of a line), attaches what it finds below the parser's tip and returns
// the number of bytes it consumed. Quotes, code blocks and list items gather their text in
// working buffers owned by the tree; a buffer is filled completely before any node views it.
#include "tarnwick/block.h"

#include <algorithm>
#include <array>
#include <string>

#include "bytewise/ascii.h"
#include "tarnwick/collect.h"
#include "tarnwick/deflist.h"
#include "tarnwick/fence.h"
#include "tarnwick/heading_ids.h"
#include "tarnwick/table.h"

namespace tarnwick {

namespace {

using bytewise::IsAlnum;
using bytewise::IsDigit;
using bytewise::IsSpaceOrTab;

constexpr std::size_t npos = std::string_view::npos;

// Tags that open an HTML block, matched exactly (so lower case only). "ins" and "del" are here
// but refused as openers, since they are as often inline as block.
constexpr auto blockTags = std::to_array<std::string_view>({
    "blockquote", "del",   "div",    "dl",         "fieldset", "form",   "h1",     "h2",
    "h3",         "h4",    "h5",     "h6",         "iframe",   "ins",    "math",   "noscript",
    "ol",         "pre",   "p",      "script",     "style",    "table",  "ul",     "address",
    "article",    "aside", "canvas", "figcaption", "figure",   "footer", "header", "hgroup",
    "main",       "nav",   "output", "progress",   "section",  "video",
});
static_assert(blockTags.size() == std::tuple_size_v<decltype(Markdown::blockScanLevel::closer)>,
              "the parser keeps one closing-tag horizon per block tag");
constexpr std::size_t kLongestBlockTag = 10;

// Number of leading spaces, at most `max`.
std::size_t countSpaces(std::string_view data, std::size_t max) {
  std::size_t i = 0;
  while (i < max && i < data.size() && data[i] == ' ')
    ++i;
  return i;
}

// End of the line that starts at `beg`: just past its line feed, or the end of the data.
std::size_t lineEnd(std::string_view data, std::size_t beg) {
  std::size_t i = skipUntilChar(data, beg, '\n');
  return i < data.size() ? i + 1 : i;
}

// The text of a quote or a list item, gathered line by line. While every piece follows the one
// before it in the data it stays a view of the data; only a piece that does not (a line whose
// prefix was dropped, an added line feed) makes it a working buffer of the tree. Most items and
// many quotes are one line, and copying each of them cost more memory than its nodes.
class GatheredText {
 public:
  // With `keep` false it gathers nothing: the lines are only measured.
  GatheredText(Markdown& p, bool keep) : p_(keep ? &p : nullptr) {}

  // Inlined, as the other helpers of the item and quote loops, which run at every line: with
  // the optional syntax's calls beside them the compiler stopped doing so.
  [[gnu::always_inline]] void append(std::string_view piece) {
    if (p_ == nullptr) return;
    if (buf_ != nullptr) {
      buf_->append(piece);
    } else if (!started_) {
      started_ = true;
      view_ = piece;
    } else if (piece.data() == view_.data() + view_.size()) {
      view_ = std::string_view(view_.data(), view_.size() + piece.size());
    } else {
      copy().append(piece);
    }
  }
  void appendNewline() {
    if (p_ == nullptr) return;
    if (buf_ == nullptr) copy();
    *buf_ += '\n';
  }
  std::size_t size() const { return buf_ != nullptr ? buf_->size() : view_.size(); }
  std::string_view text() const { return buf_ != nullptr ? std::string_view(*buf_) : view_; }

 private:
  std::string& copy() {
    buf_ = &p_->tree.NewBuffer();
    buf_->assign(view_);
    return *buf_;
  }

  Markdown* p_;
  std::string_view view_;
  std::string* buf_ = nullptr;
  bool started_ = false;
};

// --- HTML blocks ---

// The tag after an opening "<" and its index in `blockTags` (-1: not a block tag).
struct FoundTag {
  std::string_view name;
  int index = -1;
};

FoundTag htmlFindTag(std::string_view data) {
  std::size_t i = 0;
  // A run longer than any block tag cannot match; there is no need to read all of it.
  while (i < data.size() && i <= kLongestBlockTag && IsAlnum(data[i]))
    ++i;
  FoundTag tag{data.substr(0, i)};
  if (i > kLongestBlockTag) return tag;
  for (std::size_t k = 0; k < blockTags.size(); ++k) {
    if (blockTags[k] == tag.name) tag.index = static_cast<int>(k);
  }
  return tag;
}

// The length of the blank rest of a line at the start of `rest` (0: not blank). Lax HTML
// blocks also take the end of the data as a blank rest of line, given as `npos`.
std::size_t blankRest(std::string_view rest, bool loose) {
  if (loose && rest.empty()) return npos;
  return isEmpty(rest);
}

// `data` starts at a "</". Bytes from there to the end of the block when "</tag>" closes it:
// the rest of its line is blank and so is the next line (or the data ends); else 0. Lax HTML
// blocks (`loose`) need no blank line after the closing tag's line.
std::size_t htmlFindEnd(std::string_view tag, std::string_view data, bool loose) {
  std::size_t close = 2 + tag.size();
  if (data.size() < close + 1 || data.substr(0, 2) != "</" || data.substr(2, tag.size()) != tag ||
      data[close] != '>') {
    return 0;
  }
  std::size_t n = close + 1;
  std::size_t blank = blankRest(data.substr(n), loose);
  if (blank == 0) return 0;
  if (blank == npos) return n;
  if (loose) return n + blank;
  n += blank;
  if (n >= data.size()) return n;
  std::size_t next = isEmpty(data.substr(n));
  return next > 0 ? n + next : 0;
}

// The first "</tag>" at or after `from` that closes the block. Any other "</" fails
// `htmlFindEnd`, so only occurrences of "</tag>" are tried.
std::size_t findCloserFrom(std::string_view data, std::size_t from, std::string_view tag,
                           bool loose) {
  std::array<char, kLongestBlockTag + 3> buf{};
  buf[0] = '<';
  buf[1] = '/';
  std::copy(tag.begin(), tag.end(), buf.begin() + 2);
  buf[2 + tag.size()] = '>';
  std::string_view needle(buf.data(), tag.size() + 3);
  for (std::size_t q = data.find(needle, from); q != npos; q = data.find(needle, q + 1)) {
    if (htmlFindEnd(tag, data.substr(q), loose) > 0) return q;
  }
  return npos;
}

// The scan memory of the `block` level now parsing, made on first use. The reference holds
// only until the next call: making a deeper level's slot may move the others.
Markdown::blockScanLevel& scanLevel(Markdown& p) {
  const auto level = static_cast<std::size_t>(p.nesting);
  if (level >= p.blockScans.size()) p.blockScans.resize(level + 1);
  return p.blockScans[level];
}

// First match at or after `data[from]`, reusing what an earlier scan of the same buffer found:
// a scan that started at or before `from` and found nothing before it has the answer.
template <typename Scan>
std::size_t remembered(Markdown::blockScanHorizon& h, std::string_view data, std::size_t from,
                       Scan scan) {
  const char* end = data.data() + data.size();
  const char* start = data.data() + from;
  if (h.end == end && h.from <= start && (h.found == nullptr || h.found >= start)) {
    return h.found == nullptr ? npos : static_cast<std::size_t>(h.found - data.data());
  }
  std::size_t q = scan(data, from);
  h = {end, start, q == npos ? nullptr : data.data() + q};
  return q;
}

bool looseHTML(const Markdown& p) {
  return (p.extensions & ExtLooseHTMLBlocks) != 0;
}

std::size_t findCloser(Markdown& p, std::string_view data, const FoundTag& tag) {
  Markdown::blockScanLevel& level = scanLevel(p);
  return remembered(level.closer[tag.index], data, 1, [&](std::string_view d, std::size_t from) {
    return findCloserFrom(d, from, tag.name, looseHTML(p));
  });
}

// `inlineHTMLComment` with the "-->" search remembered per buffer.
std::size_t blockCommentLength(Markdown& p, std::string_view data) {
  if (data.size() < 5 || data.substr(0, 4) != "<!--") return 0;
  Markdown::blockScanLevel& level = scanLevel(p);
  std::size_t q = remembered(level.comment, data, 3, [](std::string_view d, std::size_t from) {
    return d.find("-->", from);
  });
  return q == npos ? 0 : q + 3;
}

// Adds the block without the line feeds at its end; spaces or tabs before them stay.
void addHTMLBlock(Markdown& p, std::string_view block) {
  if (p.collecting) return;  // it holds no definition
  while (!block.empty() && block.back() == '\n')
    block.remove_suffix(1);
  p.addChild(NodeType::HTMLBlock)->Literal = block;
}

// Adds a heading of `text`, with its id when a heading-id feature is on.
void addHeading(Markdown& p, std::string_view text, int level) {
  if (p.collecting) return;  // it holds no definition
  std::string_view id;
  if ((p.extensions & (ExtExplicitHeadingIDs | ExtAutoHeadingIDs)) != 0) id = headingID(p, text);
  Node* h = p.addBlock(NodeType::Heading, text);
  h->SetLevel(level);
  h->SetHeadingID(id);
}

// Whether the line at the start of `data` ends a paragraph under the optional features: a
// fence, an HTML block (lax HTML blocks), a quote or a list item (blocks interrupting
// paragraphs). As in CommonMark, an empty item and a numbered one that does not start at 1
// leave the paragraph going, so that a wrapped line starting "- " or "12. " stays text.
bool interruptsParagraph(Markdown& p, std::string_view data) {
  Fence f;
  if ((p.extensions & ExtFencedCode) != 0 && openingFence(data, f)) return true;
  if ((p.extensions & ExtLooseHTMLBlocks) != 0 && data[0] == '<' && html(p, data, false) > 0) {
    return true;
  }
  if ((p.extensions & ExtBlocksInterruptParagraphs) == 0) return false;
  if (quotePrefix(data) > 0) return true;
  std::size_t marker = uliPrefix(data);
  if (marker == 0) {
    marker = oliPrefix(data);
    // The number is what lies between the indentation and the "." and space or tab.
    const std::size_t digits = countSpaces(data, 3);
    if (marker == 0 || data.substr(digits, marker - 2 - digits) != "1") return false;
  }
  return isEmpty(data.substr(marker)) == 0;
}

// The features under which a line can end a quote or list item that would otherwise take it
// as a lazy continuation line.
constexpr Extensions kLazyLineEnders =
    ExtFencedCode | ExtLooseHTMLBlocks | ExtBlocksInterruptParagraphs;

// Whether the line at the start of `data`, without a quote's prefix or an item's indentation,
// starts a block rather than continuing the paragraph of the quote or item lazily, as in
// CommonMark: what interrupts a paragraph, and with blocks interrupting paragraphs also a
// heading or a rule (which the core syntax lets a quote or item take).
bool endsLazyLine(Markdown& p, std::string_view data) {
  if (interruptsParagraph(p, data)) return true;
  return (p.extensions & ExtBlocksInterruptParagraphs) != 0 &&
         (isPrefixHeading(p, data) || isHRule(data));
}

// --- Lists ---

// What a line after an item's first one means for the item.
enum class LineFate {
  Belongs,   // appended to the item
  EndsItem,  // starts the next item of the same list
  EndsList,  // ends the item and the list
};

// The item being read: its text and what the lines so far have shown.
struct ItemState {
  ItemState(Markdown& p, bool keep) : buf(p, keep) {}
  std::size_t itemIndent = 0;
  GatheredText buf;
  std::size_t sublist = 0;
  bool blankBefore = false;
  char bullet = '*';
  // The end of the item's first line when the item before it found it (0: not known), and the
  // end of the line after the item, which the next item starts with, once read.
  std::size_t firstLineEnd = 0;
  std::size_t nextLineEnd = 0;
  // What the optional block syntax needs to know of the item; only with fences or tables on.
  struct Extras* extras = nullptr;
};

// The item's state for fenced code and tables.
struct Extras {
  // A fenced code block open in the item: its lines belong to the item whatever they look
  // like, blank lines kept one for one.
  Fence fence;
  bool inFence = false;
  std::size_t blanks = 0;
  // The item's last line so far, which may be the header row of a table.
  std::string_view lastLine;
  // The item holds a fence or a table: its text is read as blocks, though the list may stay
  // tight.
  bool blocks = false;
};

// Whether a line that starts with a bullet and its space (`marker` bytes with the indentation)
// is a rule instead, which needs another of the bullet's marks or a space right after them.
[[gnu::always_inline]] inline bool mayBeRule(std::string_view chunk, std::size_t marker) {
  return marker < chunk.size() && (chunk[marker] == chunk[marker - 2] || chunk[marker] == ' ') &&
         isHRule(chunk);
}

[[gnu::always_inline]] inline bool isItemLine(std::string_view chunk) {
  const std::size_t bullet = uliPrefix(chunk);
  return (bullet > 0 && !mayBeRule(chunk, bullet)) || oliPrefix(chunk) > 0 || dliPrefix(chunk) > 0;
}

// What the non-blank line `chunk` is to the item while a fenced code block is open in it: a
// line of the block when the item indents it, else the end of the list (a fence takes no lazy
// line) or, for an item line, the end of the block and of the item, which `classifyLine` reads.
[[gnu::noinline]] LineFate fenceLine(ItemState& s, std::string_view chunk, std::size_t indent) {
  Extras& x = *s.extras;
  if (indent > s.itemIndent) {
    for (; x.blanks > 0; --x.blanks)
      s.buf.appendNewline();
    s.blankBefore = false;
    s.buf.append(chunk);
    x.inFence = !closesFence(chunk, x.fence);
    return LineFate::Belongs;
  }
  x.inFence = false;
  return isItemLine(chunk) ? LineFate::EndsItem : LineFate::EndsList;
}

// Notes what the item's line `chunk` starts: a fenced code block or, with the line before it
// as header, a table.
[[gnu::noinline]] void noteBlockStart(Markdown& p, Extras& x, std::string_view chunk) {
  x.blanks = 0;
  if ((p.extensions & ExtFencedCode) != 0 && openingFence(chunk, x.fence)) {
    x.inFence = true;
    x.blocks = true;
  } else if ((p.extensions & ExtTables) != 0 && !x.lastLine.empty() &&
             startsTable(x.lastLine, chunk)) {
    x.blocks = true;
  }
  x.lastLine = chunk;
}

// Applies the rules for one non-blank line, already stripped of `indent`, to the item.
[[gnu::always_inline]] inline LineFate classifyLine(Markdown& p, ItemState& s,
                                                    std::string_view chunk, std::size_t indent,
                                                    ListType& flags) {
  if (isItemLine(chunk)) {
    if (s.blankBefore) flags |= ListItemHasBlock;
    if (indent <= s.itemIndent) return LineFate::EndsItem;
    if (s.sublist == 0) s.sublist = s.buf.size();
  } else if (isPrefixHeading(p, chunk)) {
    if (s.blankBefore && indent < 4) {
      flags |= ListItemLast;
      return LineFate::EndsList;
    }
    flags |= ListItemHasBlock;
  } else if (s.blankBefore) {
    if (indent < 4) {
      flags |= ListItemLast;
      return LineFate::EndsList;
    }
    s.buf.appendNewline();
    flags |= ListItemHasBlock;
  }
  return LineFate::Belongs;
}

// Parses the gathered text of an item into its children.
[[gnu::always_inline]] inline void parseItem(Markdown& p, std::string_view text,
                                             std::size_t sublist, ListType flags, bool blocks) {
  bool blockMode = ((flags & ListItemHasBlock) != 0 || blocks) && (flags & ListTerm) == 0;
  std::string_view head = sublist > 0 ? text.substr(0, sublist) : text;
  if (blockMode) {
    p.block(head);
  } else if (!p.collecting) {
    p.addBlock(NodeType::Paragraph, head);
  }
  if (sublist > 0) p.block(text.substr(sublist));
}

}  // namespace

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
  // The collecting pass only needs to know where the paragraph ends.
  if (data.empty() || p.collecting) return;
  std::size_t beg = 0;
  while (beg < data.size() && data[beg] == ' ')
    ++beg;
  std::size_t end = data.size();
  if (end > beg && data[end - 1] == '\n') --end;
  while (end > beg && data[end - 1] == ' ')
    --end;
  p.addBlock(NodeType::Paragraph, data.substr(beg, end - beg));
}

// Where the paragraph `data` ends under the optional features at its line `i` (after the line
// at `prev`), or npos: before a table whose header row is the line at `prev` (which it reads),
// or before a construct that interrupts it.
[[gnu::noinline]] std::size_t optionalEnd(Markdown& p, std::string_view data, std::size_t prev,
                                          std::size_t i) {
  if ((p.extensions & ExtTables) != 0 && startsTable(data.substr(prev))) {
    renderParagraph(p, data.substr(0, prev));
    return prev + table(p, data.substr(prev));
  }
  if (interruptsParagraph(p, data.substr(i))) {
    renderParagraph(p, data.substr(0, i));
    return i;
  }
  return npos;
}

// The optional features a paragraph looks out for at each line.
constexpr Extensions kParagraphEnders =
    ExtTables | ExtFencedCode | ExtLooseHTMLBlocks | ExtBlocksInterruptParagraphs | ExtWideTabs;

namespace {

// The paragraph's loop; with `kExtras`, the one that looks out for the optional features too.
template <bool kExtras>
std::size_t readParagraph(Markdown& p, std::string_view data) {
  std::size_t i = 0;
  std::size_t prev = 0;
  // Wide tabs count a tab as 8 columns where a tab width is handed on (to footnote bodies).
  const int tabSize = kExtras && (p.extensions & ExtWideTabs) != 0 ? 8 : 4;
  while (i < data.size()) {
    if (startsPlainLine(data[i])) {
      prev = i;
      i = lineEnd(data, i);
      continue;
    }
    std::string_view rest = data.substr(i);
    // A definition's label opens after at most three spaces.
    const bool mayDefine = rest[0] == '[' || rest[0] == ' ';
    if (std::size_t n = mayDefine ? isReference(p, rest, tabSize) : 0; n > 0) {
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
        addHeading(p, text, level);
        return skipUntilChar(data, i, '\n');
      }
      // The line before a definition marker is a term.
      if (rest[0] == ':' && (p.extensions & ExtDefinitionLists) != 0 && dliPrefix(rest) > 0) {
        renderParagraph(p, data.substr(0, prev));
        return prev + definitionList(p, data.substr(prev));
      }
      if constexpr (kExtras) {
        if (std::size_t n = optionalEnd(p, data, prev, i); n != npos) return n;
      }
    }
    if (isPrefixHeading(p, rest) || isHRule(rest)) {
      renderParagraph(p, data.substr(0, i));
      return i;
    }
    prev = i;
    i = lineEnd(data, i);
  }
  renderParagraph(p, data);
  return data.size();
}

}  // namespace

std::size_t paragraph(Markdown& p, std::string_view data) {
  return (p.extensions & kParagraphEnders) != 0 ? readParagraph<true>(p, data)
                                                : readParagraph<false>(p, data);
}

// --- Headings ---

bool isPrefixHeading(Markdown& p, std::string_view data) {
  if (data.empty() || data[0] != '#') return false;
  if ((p.extensions & ExtHeadingSpace) == 0) return true;
  // Then "#word" is text: the hash marks, at most six, end the line or are followed by a space
  // or a tab.
  const std::size_t marks = skipChar(data, 0, '#');
  return marks <= 6 &&
         (marks == data.size() || data[marks] == ' ' || data[marks] == '\t' || data[marks] == '\n');
}

std::size_t prefixHeading(Markdown& p, std::string_view data) {
  // A heading holds no definition: the collecting pass only needs to know where it ends.
  if (p.collecting) return lineEnd(data, 0);
  int level = 0;
  while (level < 6 && static_cast<std::size_t>(level) < data.size() && data[level] == '#')
    ++level;
  std::size_t i = skipChar(data, static_cast<std::size_t>(level), ' ');
  std::size_t end = skipUntilChar(data, i, '\n');
  std::size_t skip = end;
  // Closing hash marks need no space before them, and may eat into the opening ones.
  while (end > 0 && data[end - 1] == '#' && !isBackslashEscaped(data, end - 1))
    --end;
  while (end > 0 && data[end - 1] == ' ')
    --end;
  if (end > i) addHeading(p, data.substr(i, end - i), level);
  // The line feed goes with the heading: left to the dispatch, it took a round of its own as a
  // blank line.
  return skip < data.size() ? skip + 1 : skip;
}

int isUnderlinedHeading(std::string_view data) {
  if (data.empty() || (data[0] != '=' && data[0] != '-')) return 0;
  char c = data[0];
  std::size_t i = skipChar(data, 1, c);
  i = skipChar(data, i, ' ');
  if (i >= data.size() || data[i] != '\n') return 0;
  return c == '=' ? 1 : 2;
}

// --- HTML blocks ---

std::size_t html(Markdown& p, std::string_view data, bool doRender) {
  if (data.empty() || data[0] != '<') return 0;
  FoundTag tag = htmlFindTag(data.substr(1));
  if (tag.index < 0) {
    if (std::size_t n = htmlComment(p, data, doRender); n > 0) return n;
    return htmlHr(p, data, doRender);
  }
  if (tag.name == "ins" || tag.name == "del") return 0;
  std::size_t closer = findCloser(p, data, tag);
  if (closer == npos) return 0;
  std::size_t length = closer + htmlFindEnd(tag.name, data.substr(closer), looseHTML(p));
  if (doRender) addHTMLBlock(p, data.substr(0, length));
  return length;
}

std::size_t htmlComment(Markdown& p, std::string_view data, bool doRender) {
  std::size_t n = blockCommentLength(p, data);
  if (n == 0) return 0;
  std::size_t blank = blankRest(data.substr(n), looseHTML(p));
  if (blank == 0) return 0;
  if (blank != npos) n += blank;
  if (doRender) addHTMLBlock(p, data.substr(0, n));
  return n;
}

std::size_t htmlHr(Markdown& p, std::string_view data, bool doRender) {
  if (data.size() < 4 || data[0] != '<' || (data[1] != 'h' && data[1] != 'H') ||
      (data[2] != 'r' && data[2] != 'R') || (data[3] != ' ' && data[3] != '/' && data[3] != '>')) {
    return 0;
  }
  std::size_t i = 3;
  while (i < data.size() && data[i] != '>' && data[i] != '\n')
    ++i;
  if (i == data.size() || data[i] != '>') return 0;
  std::size_t blank = blankRest(data.substr(i + 1), looseHTML(p));
  if (blank == 0) return 0;
  std::size_t n = i + 1 + (blank == npos ? 0 : blank);
  if (doRender) addHTMLBlock(p, data.substr(0, n));
  return n;
}

std::size_t inlineHTMLComment(std::string_view data) {
  if (data.size() < 5 || data.substr(0, 4) != "<!--") return 0;
  // The closing dashes may overlap the opening ones: "<!--->" is a whole comment.
  std::size_t q = data.find("-->", 3);
  return q == npos ? 0 : q + 3;
}

// --- Rules, quotes, code ---

bool isHRule(std::string_view data) {
  std::size_t i = countSpaces(data, 3);
  if (i >= data.size()) return false;
  char c = data[i];
  if (c != '*' && c != '-' && c != '_') return false;
  int marks = 0;
  for (; i < data.size() && data[i] != '\n'; ++i) {
    if (data[i] == c) {
      ++marks;
    } else if (data[i] != ' ') {
      return false;
    }
  }
  return marks >= 3;
}

std::size_t quotePrefix(std::string_view data) {
  std::size_t i = countSpaces(data, 3);
  if (i >= data.size() || data[i] != '>') return 0;
  ++i;
  return i < data.size() && data[i] == ' ' ? i + 1 : i;
}

bool terminateBlockquote(std::string_view data, std::size_t beg, std::size_t end) {
  if (isEmpty(data.substr(beg)) == 0) return false;  // a lazy continuation line
  if (end >= data.size()) return true;
  std::string_view next = data.substr(end);
  return quotePrefix(next) == 0 && isEmpty(next) == 0;
}

namespace {

// Reads the lines of the quote at the start of `data` into `buf`: the bytes it takes.
std::size_t quoteLines(Markdown& p, std::string_view data, GatheredText& buf) {
  // A fenced code block open in the quote (fenced code on): it takes no lazy lines, so a line
  // without the quote's prefix ends the quote.
  const bool fences = (p.extensions & ExtFencedCode) != 0;
  const bool lazyEnders = (p.extensions & kLazyLineEnders) != 0;
  Fence fence;
  bool inFence = false;
  std::size_t beg = 0;
  while (beg < data.size()) {
    std::size_t end = lineEnd(data, beg);
    std::size_t take = beg;
    if (std::size_t prefix = quotePrefix(data.substr(beg)); prefix > 0) {
      take = beg + prefix;
      if (fences) {
        std::string_view content = data.substr(take, end - take);
        inFence = inFence ? !closesFence(content, fence) : openingFence(content, fence);
      }
    } else if ((inFence || (lazyEnders && endsLazyLine(p, data.substr(beg)))) &&
               isEmpty(data.substr(beg)) == 0) {
      break;
    } else if (terminateBlockquote(data, beg, end)) {
      beg = end;  // the blank line that ends the quote goes with it
      break;
    }
    buf.append(data.substr(take, end - take));
    beg = end;
  }
  return beg;
}

}  // namespace

std::size_t quote(Markdown& p, std::string_view data) {
  Node* node = p.addChild(NodeType::BlockQuote);
  // At the nesting limit `block` drops the content, so there is no point in gathering it. The
  // collecting pass reads only a quote that may hold a definition, and gathers the text of one
  // on a second reading: most hold none.
  bool gather = p.nesting < p.maxNesting;
  GatheredText buf(p, gather && !p.collecting);
  const std::size_t beg = quoteLines(p, data, buf);
  if (gather && p.collecting) {
    gather = holdsDefinitionMark(p, data.substr(0, beg));
    if (gather) {
      buf = GatheredText(p, true);
      quoteLines(p, data, buf);
    }
  }
  if (gather) {
    BlockSink* sink = p.nesting == p.streamedNesting ? p.blockSink : nullptr;
    if (sink != nullptr) sink->quoteOpened(node);
    p.block(buf.text());
    if (sink != nullptr) sink->quoteClosed(node);
  }
  p.closeBlock(node);
  return beg;
}

std::size_t code(Markdown& p, std::string_view data) {
  // The collecting pass only needs to know where the block ends: it holds no definition.
  std::string* const buf = p.collecting ? nullptr : &p.tree.NewBuffer();
  std::size_t beg = 0;
  while (beg < data.size()) {
    std::size_t end = lineEnd(data, beg);
    bool blank = isEmpty(data.substr(beg)) > 0;
    std::size_t prefix = 0;
    if (data[beg] == '\t') {
      prefix = 1;
    } else if (data.substr(beg, 4) == "    ") {
      prefix = 4;
    }
    if (prefix == 0 && !blank) break;
    if (buf != nullptr && blank) {
      *buf += '\n';
    } else if (buf != nullptr) {
      buf->append(data.substr(beg + prefix, end - beg - prefix));
    }
    beg = end;
  }
  if (buf == nullptr) return beg;
  while (!buf->empty() && buf->back() == '\n')
    buf->pop_back();
  *buf += '\n';
  Node* node = p.addChild(NodeType::CodeBlock);
  node->Literal = *buf;
  return beg;
}

// --- Lists ---

std::size_t uliPrefix(std::string_view data) {
  std::size_t i = countSpaces(data, 3);
  if (i + 2 > data.size()) return 0;
  char c = data[i];
  if ((c != '*' && c != '+' && c != '-') || !IsSpaceOrTab(data[i + 1])) return 0;
  return i + 2;
}

std::size_t oliPrefix(std::string_view data) {
  std::size_t i = countSpaces(data, 3);
  std::size_t digits = i;
  while (i < data.size() && IsDigit(data[i]))
    ++i;
  if (i == digits || i + 2 > data.size()) return 0;
  if (data[i] != '.' || !IsSpaceOrTab(data[i + 1])) return 0;
  return i + 2;
}

std::size_t dliPrefix(std::string_view data) {
  if (data.size() < 2 || data[0] != ':' || !IsSpaceOrTab(data[1])) return 0;
  return 2;
}

std::size_t list(Markdown& p, std::string_view data, ListType flags) {
  flags |= ListItemFirst;
  const ListType opened = flags;
  Node* node = p.addChild(NodeType::List);
  node->SetListFlags(flags);
  node->SetTight(true);
  BlockSink* sink = p.nesting == p.streamedNesting ? p.blockSink : nullptr;
  if (sink != nullptr) sink->listOpened(node);
  bool tight = true;
  std::size_t i = 0;
  // Each item reads the line after it, which starts the next item: its end is found once.
  std::size_t lineEndHint = 0;
  for (;;) {
    Node* const last = node->LastChild;
    std::size_t n = listItem(p, data.substr(i), flags, lineEndHint);
    if ((flags & ListItemHasBlock) != 0 && tight) {
      tight = false;
      node->SetTight(false);
      if (sink != nullptr && i > 0 && sink->listTurnedLoose(node)) {
        // The items handed over so far were written as those of a tight list: take them back
        // and read the list again. Only the first loose item can do this, so every item is
        // read at most twice.
        i = 0;
        flags = opened;
        lineEndHint = 0;
        continue;
      }
    }
    // The collecting pass makes nothing for an item that can hold no definition: there is
    // nothing to let go.
    const bool made = !p.collecting || node->LastChild != last;
    if (n > 0 && sink != nullptr && made) sink->itemDone(node->LastChild);
    i += n;
    if (n == 0 || (flags & ListItemLast) != 0 || i >= data.size()) break;
    flags &= ~ListItemFirst;
  }
  finalizeList(p, node);
  if (sink != nullptr) sink->listClosed(node);
  return i;
}

namespace {

// Reads the lines of one item from the start of `data` into `s` and updates the list's flags:
// the bytes the item takes, or 0 if no item starts there.
//
// With fences or tables on (`kExtras`), it also follows them through `s.extras`; the core
// syntax gets a copy of the loop without those tests.
template <bool kExtras>
std::size_t readItem(Markdown& p, std::string_view data, ListType& flags, ItemState& s) {
  if (data.empty()) return 0;
  std::size_t beg = uliPrefix(data);
  if (beg > 0) {
    s.bullet = data[beg - 2];
  } else if ((beg = oliPrefix(data)) == 0) {
    if ((beg = dliPrefix(data)) == 0) return 0;
    flags &= ~ListTerm;
  }
  s.itemIndent = data[0] == '\t' ? 4 : countSpaces(data, 3);
  beg = skipChar(data, beg, ' ');
  std::size_t end = s.firstLineEnd > 0 ? s.firstLineEnd : lineEnd(data, beg);
  s.buf.append(data.substr(beg, end - beg));
  [[maybe_unused]] Extras* const extras = s.extras;
  if constexpr (kExtras) noteBlockStart(p, *extras, data.substr(beg, end - beg));

  for (beg = end; beg < data.size(); beg = end) {
    end = lineEnd(data, beg);
    std::string_view line = data.substr(beg, end - beg);
    if (isEmpty(line) > 0) {
      s.blankBefore = true;  // written only if a line that belongs to the item follows
      if constexpr (kExtras) ++extras->blanks;
      continue;
    }
    std::size_t indent = line[0] == '\t' ? 4 : countSpaces(line, 4);
    std::string_view chunk = line.substr(line[0] == '\t' ? 1 : indent);
    if constexpr (kExtras) {
      const LineFate fate = extras->inFence ? fenceLine(s, chunk, indent) : LineFate::EndsItem;
      if (fate == LineFate::Belongs) continue;
      if (fate == LineFate::EndsList || (fate == LineFate::EndsItem && indent <= s.itemIndent &&
                                         !isItemLine(chunk) && endsLazyLine(p, chunk))) {
        flags |= ListItemLast;
        break;
      }
    }
    if (classifyLine(p, s, chunk, indent, flags) != LineFate::Belongs) break;
    if (s.blankBefore) {
      s.buf.appendNewline();
      s.blankBefore = false;
    }
    s.buf.append(chunk);
    if constexpr (kExtras) noteBlockStart(p, *extras, chunk);
  }
  s.nextLineEnd = beg < data.size() ? end - beg : 0;
  return beg;
}

}  // namespace

namespace {

// One item; with `kExtras`, the reading that follows fences, tables and the lines that end a
// lazy continuation, which the core syntax's reading does without. Without `keep` it only
// measures the item, and makes nothing.
template <bool kExtras>
std::size_t readListItem(Markdown& p, std::string_view data, ListType& flags, bool keep,
                         std::size_t& lineEndHint) {
  ItemState s(p, keep);
  [[maybe_unused]] Extras extras;
  if constexpr (kExtras) s.extras = &extras;
  s.firstLineEnd = lineEndHint;
  const std::size_t n = readItem<kExtras>(p, data, flags, s);
  lineEndHint = s.nextLineEnd;
  if (n == 0 || !keep) return n;
  Node* item = p.addChild(NodeType::Item);
  item->SetListFlags(flags);
  item->SetBulletChar(s.bullet);
  item->SetDelimiter('.');
  // The list is loose from here on; an item written as it is read needs to know it now.
  if ((flags & ListItemHasBlock) != 0) item->Parent->SetTight(false);
  // An item of one paragraph is handed over whole; only one with more blocks is shown as it
  // is read.
  const bool blocks = s.sublist > 0 || (flags & ListItemHasBlock) != 0;
  BlockSink* sink = blocks && p.nesting == p.streamedNesting ? p.blockSink : nullptr;
  if (sink != nullptr) sink->itemOpened(item);
  parseItem(p, s.buf.text(), s.sublist, flags, kExtras && extras.blocks);
  if (sink != nullptr) sink->itemParsed(item);
  return n;
}

}  // namespace

namespace {

// The collecting pass makes no node for an item that can hold no definition and only measures
// it; it reads the item again to gather the text of one that may: most hold none.
template <bool kExtras>
std::size_t itemOf(Markdown& p, std::string_view data, ListType& flags, std::size_t& lineEndHint) {
  if (p.collecting) {
    const ListType before = flags;
    const std::size_t hintBefore = lineEndHint;
    const std::size_t n = readListItem<kExtras>(p, data, flags, false, lineEndHint);
    if (n == 0 || !holdsDefinitionMark(p, data.substr(0, n))) return n;
    flags = before;
    lineEndHint = hintBefore;
  }
  return readListItem<kExtras>(p, data, flags, true, lineEndHint);
}

}  // namespace

std::size_t listItem(Markdown& p, std::string_view data, ListType& flags,
                     std::size_t& lineEndHint) {
  return (p.extensions & (ExtFencedCode | ExtTables | kLazyLineEnders)) != 0
             ? itemOf<true>(p, data, flags, lineEndHint)
             : itemOf<false>(p, data, flags, lineEndHint);
}

void finalizeList(Markdown& p, Node* list) {
  p.closeBlock(list);
}

// --- Small scanners ---

std::size_t skipChar(std::string_view data, std::size_t start, char c) {
  std::size_t i = std::min(start, data.size());
  while (i < data.size() && data[i] == c)
    ++i;
  return i;
}

std::size_t skipUntilChar(std::string_view text, std::size_t start, char c) {
  if (start >= text.size()) return text.size();
  std::size_t i = text.find(c, start);
  return i == std::string_view::npos ? text.size() : i;
}

bool isBackslashEscaped(std::string_view data, std::size_t i) {
  i = std::min(i, data.size());
  std::size_t backslashes = 0;
  while (i > backslashes && data[i - backslashes - 1] == '\\')
    ++backslashes;
  return backslashes % 2 == 1;
}

}  // namespace tarnwick
