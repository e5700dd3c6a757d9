// The inline parser: the scanner loop and its handlers (code spans, line breaks, escapes,
// entities, emphasis, links and images, angle brackets). The handlers ask their forward scans
// through `Scans` (scans.h), which answers from the paragraph's scan memory and keeps the whole
// pass close to linear.
#include "tarnwick/inline.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "tarnwick/block.h"
#include "tarnwick/entity.h"
#include "tarnwick/footnotes.h"
#include "tarnwick/inlineext.h"
#include "tarnwick/scans.h"

namespace tarnwick {

namespace {

using bytewise::IsAlnum;
using detail::isQuote;
using detail::isSpace;
using detail::RememberedParagraph;
using detail::Scans;

Node* newText(Markdown& p, std::string_view literal) {
  Node* t = p.tree.NewNode(NodeType::Text);
  t->Literal = literal;
  return t;
}

}  // namespace

// --- The scanner ---

namespace {

// Whether the space at i can start a line break, or be dropped before one: only when another
// space or a line feed follows it. The others, one between each pair of words, stay text, and
// the scanner passes them without calling maybeLineBreak: 10 MB of documents hold a million.
[[gnu::always_inline]] inline bool mayBreakLine(std::string_view data, std::size_t i) {
  return i + 1 < data.size() && (data[i + 1] == ' ' || data[i + 1] == '\n');
}

// The first position at or after i where the table has a handler, or the text's size. Four
// bytes are looked at in each round, with no test of the text's end between them: most bytes of
// a paragraph start nothing.
[[gnu::always_inline]] inline std::size_t nextHandled(const inlineParser* handlers,
                                                      std::string_view data, std::size_t i) {
  const char* const s = data.data();
  const std::size_t n = data.size();
  auto handled = [&](std::size_t k) {
    return handlers[static_cast<unsigned char>(s[k])] != nullptr;
  };
  for (; i + 4 <= n; i += 4) {
    if (handled(i)) return i;
    if (handled(i + 1)) return i + 1;
    if (handled(i + 2)) return i + 2;
    if (handled(i + 3)) return i + 3;
  }
  while (i < n && !handled(i))
    ++i;
  return i;
}

// The scanner loop. With `kTakeBack` (bare links on), it keeps `inlineTextStart` and honours
// `inlineTakeBack`, which no other handler uses: the plain loop stays as lean as it was.
template <bool kTakeBack>
[[gnu::always_inline]] inline void scanInline(Markdown& p, Node* node, std::string_view data,
                                              bool top) {
  auto done = [&] {
    if (top && p.inlineChildrenDone) p.inlineChildrenDone(node);
  };
  [[maybe_unused]] const char* outerTextStart = p.inlineTextStart;
  if constexpr (kTakeBack) p.inlineTextStart = data.data();
  // The table stays the same through the loop; held here, it is not read again at every byte.
  const inlineParser* const handlers = p.inlineCallback;
  std::size_t beg = 0;
  std::size_t end = 0;
  for (;;) {
    end = nextHandled(handlers, data, end);
    if (end >= data.size()) break;
    inlineParser handler = handlers[static_cast<unsigned char>(data[end])];
    if (handler == maybeLineBreak && !mayBreakLine(data, end)) {
      ++end;
      continue;
    }
    InlineResult r = handler(p, data, end);
    if (r.consumed == 0) {
      ++end;
      continue;
    }
    std::size_t textEnd = end;
    if constexpr (kTakeBack) {
      textEnd -= p.inlineTakeBack;
      p.inlineTakeBack = 0;
    }
    node->AppendChild(newText(p, data.substr(beg, textEnd - beg)));
    if (r.node != nullptr) node->AppendChild(r.node);
    end += r.consumed;
    beg = end;
    if constexpr (kTakeBack) p.inlineTextStart = data.data() + beg;
    done();
  }
  if (beg < data.size()) {
    std::string_view rest = data.substr(beg);
    if (rest.back() == '\n') rest.remove_suffix(1);
    node->AppendChild(newText(p, rest));
    done();
  }
  if constexpr (kTakeBack) p.inlineTextStart = outerTextStart;
}

}  // namespace

void parseInline(Markdown& p, Node* node, std::string_view data) {
  if (p.nesting >= p.maxNesting || data.empty()) return;
  const RememberedParagraph remembered(p, data);
  const bool top = p.nesting == 0;
  ++p.nesting;
  if ((p.extensions & ExtBareLinks) != 0) {
    if (top) ++p.inlineParagraphs;
    scanInline<true>(p, node, data, top);
  } else {
    scanInline<false>(p, node, data, top);
  }
  --p.nesting;
}

// --- Code spans, line breaks, escapes, entities ---

InlineResult codeSpan(Markdown& p, std::string_view data, std::size_t offset) {
  std::string_view t = data.substr(offset);
  Scans scans(p, t);
  const std::size_t nb = scans.backtickRun();
  const std::size_t end = scans.backtickCloser(nb);
  if (end == 0) return {};
  std::size_t b = nb;
  while (b < end && t[b] == ' ')
    ++b;
  std::size_t e = end - nb;
  while (e > b && t[e - 1] == ' ')
    --e;
  if (b == e) return {end, nullptr};  // empty or all-space content: the span vanishes
  Node* code = p.tree.NewNode(NodeType::Code);
  code->Literal = t.substr(b, e - b);
  return {end, code};
}

InlineResult maybeLineBreak(Markdown& p, std::string_view data, std::size_t offset) {
  const std::size_t after = detail::spaceRunEnd(p, data, offset);
  if (after >= data.size() || data[after] != '\n') return {};
  const std::size_t k = after - offset;
  if (k < 2) return {k, nullptr};  // a single space before a line feed is dropped
  return {k + 1, p.tree.NewNode(NodeType::Hardbreak)};
}

InlineResult lineBreak(Markdown& p, std::string_view data, std::size_t offset) {
  // Under ExtNewlineBreaks every line feed with text after it is a hard break; the final one
  // of the text is dropped as ever.
  if ((p.extensions & ExtNewlineBreaks) == 0 || offset + 1 >= data.size()) return {};
  return {1, p.tree.NewNode(NodeType::Hardbreak)};
}

InlineResult escape(Markdown& p, std::string_view data, std::size_t offset) {
  std::string_view t = data.substr(offset);
  if (t.size() < 2) return {2, nullptr};  // a final backslash is dropped
  if (escapeChars.find(t[1]) == std::string_view::npos) return backslashBreak(p, t);
  return {2, newText(p, t.substr(1, 1))};
}

InlineResult entity(Markdown& p, std::string_view data, std::size_t offset) {
  const std::size_t n = entityLength(data.substr(offset));
  if (n == 0) return {};
  return {n, newText(p, entityText(p, data.substr(offset, n)))};
}

void unescapeText(std::string& out, std::string_view src) {
  std::size_t i = 0;
  while (i < src.size()) {
    const std::size_t j = src.find('\\', i);
    if (j == std::string_view::npos) {
      out.append(src.substr(i));
      return;
    }
    out.append(src.substr(i, j - i));
    if (j + 1 < src.size()) out.push_back(src[j + 1]);
    i = j + 2;
  }
}

// --- Emphasis ---

// The scan memory keeps emphasis records per delimiter of its table; emphasis is the handler at
// "*" and "_" (markdown.cpp).
static_assert(detail::emphasisDelimiterIndex('*') < detail::kEmphasisDelimiters.size() &&
                  detail::emphasisDelimiterIndex('_') < detail::kEmphasisDelimiters.size(),
              "each emphasis delimiter needs its place in kEmphasisDelimiters");

std::size_t helperFindEmphChar(std::string_view u, char c) {
  return Scans(u).emphasisCloser(0, c);
}

InlineResult helperEmphasis(Markdown& p, std::string_view u, char c) {
  // The triple rule hands over text that starts with two delimiters; the search then begins
  // one byte in.
  const std::size_t from = u.size() > 1 && u[0] == c && u[1] == c ? 1 : 0;
  const std::size_t found = Scans(p, u).emphasisCloser(from, c);
  if (found == 0) return {};
  const std::size_t q = from + found;
  if (q + 1 < u.size() && u[q + 1] == c) return {};  // the candidate starts a longer run
  if (isSpace(u[q - 1]) || closesInsideWord(p, u, q + 1)) return {};
  Node* emph = p.tree.NewNode(NodeType::Emph);
  parseInline(p, emph, u.substr(0, q));
  return {q + 1, emph};
}

InlineResult helperDoubleEmphasis(Markdown& p, std::string_view u, char c) {
  const std::size_t q = Scans(p, u).doubleCloser(c);
  if (q >= u.size() || closesInsideWord(p, u, q + 2)) return {};
  Node* strong = p.tree.NewNode(NodeType::Strong);
  parseInline(p, strong, u.substr(0, q));
  return {q + 2, strong};
}

InlineResult helperTripleEmphasis(Markdown& p, std::string_view t, std::size_t offset, char c) {
  std::string_view u = t.substr(offset);
  const std::size_t q = Scans(p, u).emphasisCloser(0, c);
  if (q == 0 || isSpace(u[q - 1])) return {};
  if (q + 2 < u.size() && u[q + 1] == c && u[q + 2] == c) {
    if (closesInsideWord(p, u, q + 3)) return {};
    Node* strong = p.tree.NewNode(NodeType::Strong);
    Node* emph = p.tree.NewNode(NodeType::Emph);
    strong->AppendChild(emph);
    parseInline(p, emph, u.substr(0, q));
    return {q + 3, strong};
  }
  // The first candidate closes fewer than three. A pair hands the text from the second opening
  // delimiter to the single rule, a single one the text from the third to the double rule;
  // both texts start with a delimiter, so neither finds a closer, and the scanner goes on to
  // try the rest of the opening run.
  const bool pair = q + 1 < u.size() && u[q + 1] == c;
  const std::size_t back = pair ? 2 : 1;
  InlineResult r = pair ? helperEmphasis(p, t.substr(offset - 2), c)
                        : helperDoubleEmphasis(p, t.substr(offset - 1), c);
  if (r.consumed <= back) return {};
  return {r.consumed - back, r.node};
}

InlineResult emphasis(Markdown& p, std::string_view data, std::size_t offset) {
  std::string_view t = data.substr(offset);
  const char c = t[0];
  const std::size_t n = t.size();
  auto opened = [](InlineResult r, std::size_t delims) {
    return r.consumed == 0 ? InlineResult{} : InlineResult{r.consumed + delims, r.node};
  };
  if (n > 2 && t[1] != c) {
    if (isSpace(t[1])) return {};
    return opened(helperEmphasis(p, t.substr(1), c), 1);
  }
  if (n > 3 && t[1] == c && t[2] != c) {
    if (isSpace(t[2])) return {};
    return opened(helperDoubleEmphasis(p, t.substr(2), c), 2);
  }
  if (n > 4 && t[1] == c && t[2] == c && t[3] != c) {
    if (isSpace(t[3])) return {};
    return opened(helperTripleEmphasis(p, t, 3, c), 3);
  }
  return {};
}

// --- Links and images ---

namespace {

// Where a link form found its destination and title, and where it ends (in the link's text
// t, from its opening bracket).
struct LinkTarget {
  std::string_view destination;
  std::optional<std::string_view> title;
  const reference* ref = nullptr;
  std::size_t end = 0;
};

// The inline form from the "(" at i.
bool inlineTarget(const Scans& scans, std::string_view t, std::size_t i, LinkTarget& out) {
  const std::size_t linkB = scans.spaceEnd(i + 1);
  const std::size_t stop = scans.destinationStop(linkB);
  if (stop >= t.size()) return false;
  std::size_t linkE = stop;
  std::size_t close = stop;
  if (isQuote(t[stop])) {
    const std::size_t titleB = stop + 1;
    close = scans.titleStop(titleB);
    if (close >= t.size()) return false;
    // The closing quote is the last byte before ")" that is not white space, and it cannot
    // be the opening one: with nothing between them there is no title.
    const std::size_t titleE = close > titleB ? scans.spaceStart(close, titleB + 1) - 1 : 0;
    if (close > titleB && isQuote(t[titleE])) {
      if (titleE > titleB) out.title = t.substr(titleB, titleE - titleB);
    } else {
      linkE = close;  // the would-be title belongs to the destination
    }
  }
  std::size_t b = linkB;
  std::size_t e = scans.spaceStart(linkE, linkB);
  if (b < e && t[b] == '<') ++b;
  if (e > b && t[e - 1] == '>') --e;
  out.destination = t.substr(b, e - b);
  out.end = close + 1;
  return true;
}

// The full and collapsed reference forms from the "[" at i.
bool referenceTarget(const Scans& scans, std::string_view t, std::size_t i, std::size_t txtE,
                     LinkTarget& out) {
  const std::size_t labelB = i + 1;
  const std::size_t labelE = scans.find(labelB, ']');
  if (labelE >= t.size()) return false;
  out.ref = labelE == labelB ? scans.lookupText(1, txtE) : scans.lookupLabel(labelB, labelE);
  if (out.ref == nullptr) return false;
  out.end = labelE + 1;
  return true;
}

}  // namespace

InlineResult link(Markdown& p, std::string_view data, std::size_t offset) {
  if (p.insideLink && ((offset > 0 && data[offset - 1] == '[') ||
                       (offset + 1 < data.size() && data[offset + 1] == '^')))
    return {};
  if ((p.extensions & ExtFootnotes) != 0 && !p.insideLink && data[offset] == '[' &&
      offset + 1 < data.size() && data[offset + 1] == '^') {
    if (InlineResult r = footnoteReference(p, data, offset); r.consumed > 0) return r;
  }
  const std::size_t start = offset;
  const bool image = data[offset] == '!';
  if (image) ++offset;
  std::string_view t = data.substr(offset);
  Scans scans(p, t);

  const std::size_t txtE = scans.linkTextEnd();
  if (txtE >= t.size()) return {};

  LinkTarget target;
  const std::size_t i = scans.spaceEnd(txtE + 1);
  if (i < t.size() && t[i] == '(') {
    if (!inlineTarget(scans, t, i, target)) return {};
  } else if (i + 1 < t.size() && t[i] == '[' && t[i + 1] != '^') {
    if (!referenceTarget(scans, t, i, txtE, target)) return {};
  } else {
    target.ref = scans.lookupText(1, txtE);
    if (target.ref == nullptr) return {};
    target.end = txtE + 1;  // white space after the text stays text
  }
  if (target.ref != nullptr) {
    target.destination = target.ref->link;
    target.title = target.ref->title;
  }

  // Most destinations hold no backslash: the node views them where they are, as it views its
  // title, and only an unescaped one is kept by the tree.
  std::string unescaped;
  std::string_view destination = target.destination;
  if (destination.find('\\') != std::string_view::npos) {
    unescapeText(unescaped, destination);
    destination = unescaped;
  }
  if (destination.empty()) return {};
  if (!image && txtE == 1) return {};
  if (target.ref != nullptr) p.refs.charge(*target.ref);

  Node* n = p.tree.NewNode(image ? NodeType::Image : NodeType::Link);
  n->SetDestination(unescaped.empty() ? destination : p.tree.Keep(std::move(unescaped)));
  if (target.title.has_value()) n->SetTitle(decodeEntities(p, *target.title));
  std::string_view text = t.substr(1, txtE - 1);
  if (image) {
    // Alt text is not parsed: only its character references are read.
    n->AppendChild(newText(p, decodeEntities(p, text)));
  } else {
    const bool saved = p.insideLink;
    p.insideLink = true;
    parseInline(p, n, text);
    p.insideLink = saved;
  }
  return {offset - start + target.end, n};
}

InlineResult maybeImage(Markdown& p, std::string_view data, std::size_t offset) {
  if (offset + 1 < data.size() && data[offset + 1] == '[') return link(p, data, offset);
  return {};
}

InlineResult maybeInlineFootnote(Markdown& p, std::string_view data, std::size_t offset) {
  // Footnotes are off: the "^" acts as one more opening bracket.
  if (offset + 1 < data.size() && data[offset + 1] == '[') return link(p, data, offset);
  return {};
}

// --- Angle brackets ---

std::size_t isMailtoAutoLink(std::string_view data) {
  std::size_t ats = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char ch = data[i];
    if (IsAlnum(ch) || ch == '-' || ch == '.' || ch == '_') continue;
    if (ch == '@') {
      ++ats;
    } else if (ch == '>') {
      return ats == 1 ? i + 1 : 0;
    } else {
      return 0;
    }
  }
  return 0;
}

std::string_view stripMailto(std::string_view bytes) {
  if (bytes.starts_with("mailto://")) return bytes.substr(9);
  if (bytes.starts_with("mailto:")) return bytes.substr(7);
  return bytes;
}

namespace {

TagLength classifyTag(const Scans& scans, std::string_view t) {
  if (t.size() < 3 || t[0] != '<') return {};
  std::size_t i = t[1] == '/' ? 2 : 1;
  if (!IsAlnum(t[i])) return {};
  while (i < t.size() && (IsAlnum(t[i]) || t[i] == '.' || t[i] == '+' || t[i] == '-'))
    ++i;
  if (i > 1 && i < t.size() && t[i] == '@') {
    if (std::size_t j = isMailtoAutoLink(t.substr(i)); j > 0) return {LinkKind::Email, i + j};
  }
  bool scheme = false;
  if (i > 2 && i < t.size() && t[i] == ':') {
    scheme = true;
    ++i;
  }
  if (scheme && i < t.size()) {
    const std::size_t j = i;
    i = scans.angleStop(i);
    if (i >= t.size()) return {LinkKind::Ordinary, 0};
    if (t[i] == '>' && i > j) return {LinkKind::Ordinary, i + 1};
  }
  const std::size_t gt = scans.find(i, '>');
  return gt >= t.size() ? TagLength{} : TagLength{LinkKind::None, gt + 1};
}

// The length of an HTML comment at the start of t; the "-->" search is remembered, and the
// comment rule itself is inlineHTMLComment's.
std::size_t commentLength(const Scans& scans, std::string_view t) {
  if (t.size() < 5 || !t.starts_with("<!--")) return 0;
  const std::size_t close = scans.commentEnd(5);
  if (close >= t.size()) return 0;
  return inlineHTMLComment(t.substr(0, close + 1));
}

}  // namespace

TagLength tagLength(std::string_view data) {
  return classifyTag(Scans(data), data);
}

InlineResult leftAngle(Markdown& p, std::string_view data, std::size_t offset) {
  std::string_view t = data.substr(offset);
  Scans scans(p, t);
  TagLength tag = classifyTag(scans, t);
  if (std::size_t comment = commentLength(scans, t); comment > 0) tag.length = comment;
  if (tag.length == 0) return {};
  if (tag.kind == LinkKind::None) {
    Node* span = p.tree.NewNode(NodeType::HTMLSpan);
    span->Literal = t.substr(0, tag.length);
    return {tag.length, span};
  }
  // A web address without a backslash is viewed where it is written, as a link's destination
  // is; an e-mail address gets its scheme in a buffer of the tree.
  const std::string_view written = t.substr(1, tag.length - 2);
  std::string_view destination = written;
  std::size_t prefix = 0;
  if (tag.kind == LinkKind::Email || written.find('\\') != std::string_view::npos) {
    std::string bytes = tag.kind == LinkKind::Email ? "mailto:" : "";
    prefix = bytes.size();
    unescapeText(bytes, written);
    destination = p.tree.Keep(std::move(bytes));
  }
  Node* n = p.tree.NewNode(NodeType::Link);
  n->SetDestination(destination);
  n->AppendChild(newText(p, stripMailto(n->Destination().substr(prefix))));
  return {tag.length, n};
}

}  // namespace tarnwick
