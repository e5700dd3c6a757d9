// The sanitising pass: one forward walk over the tokens with a little skip state, attribute
// filtering, the URL check of link and image addresses, and the fixed serialisation.
#include "scourwell/sanitize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "bytewise/anyof.h"
#include "bytewise/ascii.h"
#include "htmltok/quick.h"
#include "htmltok/tokenizer.h"
#include "scourwell/charclass.h"
#include "scourwell/output.h"
#include "unitext/unitext.h"
#include "urlref/url.h"

namespace scourwell {

using htmltok::Token;
using htmltok::TokenType;

void attrList::add(std::string_view key, std::string_view val) {
  const std::size_t at = source_.size() + addedUsed_;
  added_.next(addedUsed_) = {key, val};
  items_.push_back({static_cast<std::uint32_t>(at), kNone});
}

std::string& attrList::newValue(std::size_t i) {
  std::string& value = values_.next(valuesUsed_);
  items_[i].extra = static_cast<std::uint32_t>(((valuesUsed_ - 1) << 2) | kValue);
  return value;
}

void attrList::appendWord(std::size_t i, std::string_view word) {
  entry& e = items_[i];
  if ((e.extra & kKind) == kValue) {
    std::string& value = *values_.items[e.extra >> 2];
    value += ' ';
    value += word;
    return;
  }
  const std::string_view before = (*this)[i].Suffix;
  for (std::size_t k = 0; k < suffixesUsed_; ++k) {
    const std::string& s = *suffixes_.items[k];
    if (s.size() == before.size() + 1 + word.size() && s.starts_with(before) && s.ends_with(word) &&
        s[before.size()] == ' ') {
      e.extra = static_cast<std::uint32_t>((k << 2) | kSuffix);
      return;
    }
  }
  std::string& s = suffixes_.next(suffixesUsed_);
  s.assign(before);
  s += ' ';
  s += word;
  e.extra = static_cast<std::uint32_t>(((suffixesUsed_ - 1) << 2) | kSuffix);
}

// ---- Attributes ----

namespace {

bool allowedBy(const attrTable& rules, const htmltok::Attribute& a) {
  const auto rule = rules.find(a.Key);
  return rule != rules.end() &&
         (rule->second.regexp == nullptr || rule->second.regexp->Match(a.Val));
}

// The attribute of an element that holds a URL the policy checks, or "" for none.
std::string_view urlAttributeOf(std::string_view element) {
  if (element == "a" || element == "area" || element == "link") return "href";
  if (element == "blockquote" || element == "q") return "cite";
  if (element == "img" || element == "script") return "src";
  return "";
}

bool isLinkElement(std::string_view element) {
  return element == "a" || element == "area" || element == "link";
}

bool hasHref(const attrList& attrs) {
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    if (attrs.key(i) == "href") return true;
  }
  return false;
}

// Whether an href of the element names a host: such a link leads off the site. Every href
// counts, not only the first that a browser follows, so that a duplicate cannot hide one.
bool hrefHasHost(const attrList& attrs) {
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    if (attrs.key(i) != "href") continue;
    const std::optional<urlref::URL> u = urlref::Parse(attrs[i].Val);
    if (u && !u->Host.empty()) return true;
  }
  return false;
}

// Gives every rel `word`, appended after a space unless the rel holds it anywhere already, or
// adds a rel of `word` when there is none.
void addToRel(attrList& attrs, std::string_view word) {
  bool relFound = false;
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    if (attrs.key(i) != "rel") continue;
    relFound = true;
    const attrList::attr a = attrs[i];
    // The words have no space: none is found across the value and its suffix.
    if (a.Val.find(word) == std::string::npos && a.Suffix.find(word) == std::string::npos) {
      attrs.appendWord(i, word);
    }
  }
  if (!relFound) attrs.add("rel", word);
}

// Sets every target to "_blank", or adds one when there is none.
void setTargetBlank(attrList& attrs) {
  bool targetFound = false;
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    if (attrs.key(i) != "target") continue;
    targetFound = true;
    attrs.newValue(i) = "_blank";
  }
  if (!targetFound) attrs.add("target", "_blank");
}

}  // namespace

void Policy::sanitizeAttrs(std::string_view elementName, std::span<const htmltok::Attribute> attrs,
                           const attrTable& elementAttrs, attrList& cleanAttrs) const {
  cleanAttrs.clear(attrs);
  cleanAttrs.reserve(attrs.size() + 2);  // a rel and a target may be added
  // An element rule that rejects the value leaves the global rule a second chance.
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    if (allowedBy(elementAttrs, attrs[i]) || allowedBy(globalAttrs, attrs[i])) cleanAttrs.keep(i);
  }
  if (cleanAttrs.empty()) return;

  const std::string_view urlAttr = urlAttributeOf(elementName);
  if (requireParseableURLs && !urlAttr.empty()) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cleanAttrs.size(); ++i) {
      const attrList::attr a = cleanAttrs[i];
      if (a.Key == urlAttr) {
        std::string normal;
        const urlVerdict verdict = checkURL(a.Val, normal);
        if (verdict == urlVerdict::drop) continue;
        if (verdict == urlVerdict::rewrite) cleanAttrs.newValue(i) = std::move(normal);
      }
      if (kept != i) cleanAttrs.swap(kept, i);
      ++kept;
    }
    cleanAttrs.truncate(kept);
  }

  if (cleanAttrs.empty() || !isLinkElement(elementName)) return;
  // Parsing the href is needed only for the switches about links with a host.
  const bool offSite =
      (requireNoFollowFullyQualifiedLinks || addTargetBlankToFullyQualifiedLinks) &&
      hrefHasHost(cleanAttrs);
  if ((requireNoFollow && hasHref(cleanAttrs)) || (requireNoFollowFullyQualifiedLinks && offSite)) {
    addToRel(cleanAttrs, "nofollow");
  }
  // A link element has no target: it opens nothing.
  if (addTargetBlankToFullyQualifiedLinks && offSite && elementName != "link") {
    setTargetBlank(cleanAttrs);
    addToRel(cleanAttrs, "noopener");
  }
}

// ---- URLs ----

namespace {

bool isSpaceTabOrLineFeed(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// The classes of the bytes an address already in normal form is made of, as bits of one table
// entry, so that each byte costs one load and one test. The scheme is lower-case letters; the
// host is those, digits and "-._~"; the path adds "/" and upper-case letters.
enum : unsigned char { kSchemeByte = 1, kHostByte = 2, kPathByte = 4 };

constexpr std::array<unsigned char, 256> makePlainURLBytes() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const char b = static_cast<char>(c);
    const bool host = bytewise::IsLower(b) || bytewise::IsDigit(b) || b == '-' || b == '.' ||
                      b == '_' || b == '~';
    if (bytewise::IsLower(b)) t[c] |= kSchemeByte;
    if (host) t[c] |= kHostByte;
    if (host || b == '/' || bytewise::IsUpper(b)) t[c] |= kPathByte;
  }
  return t;
}

constexpr std::array<unsigned char, 256> kPlainURLBytes = makePlainURLBytes();

// Where the run of bytes of class `cls` that starts at `i` ends.
std::size_t plainRunEnd(std::string_view s, std::size_t i, unsigned char cls) {
  while (i < s.size() && (kPlainURLBytes[static_cast<unsigned char>(s[i])] & cls) != 0)
    ++i;
  return i;
}

// Whether all sixteen bytes from `p` on are path bytes, tested as one vector: "-./" and the
// digits are one range, the letters of both cases another once folded to lower case.
bool isPlainPathBlock(const char* p) {
  using bytewise::Block16;
  Block16 v;
  std::memcpy(&v, p, sizeof v);
  const Block16 letter = (v | 0x20) - 'a';
  const Block16 digitOrMark = v - '-';
  const auto plain = (letter < 26) | (digitOrMark < 13) | (v == '_') | (v == '~');
  std::uint64_t words[2];
  std::memcpy(words, &plain, sizeof words);
  return (words[0] & words[1]) == ~std::uint64_t{0};
}

// Paths are the long part of most addresses: they are tested sixteen bytes at a time, the last
// block overlapping the one before it.
bool isPlainPath(std::string_view path) {
  const std::size_t n = path.size();
  if (n < sizeof(bytewise::Block16)) return plainRunEnd(path, 0, kPathByte) == n;
  for (std::size_t i = 0; n - i > sizeof(bytewise::Block16); i += sizeof(bytewise::Block16)) {
    if (!isPlainPathBlock(path.data() + i)) return false;
  }
  return isPlainPathBlock(path.data() + n - sizeof(bytewise::Block16));
}

}  // namespace

std::optional<std::string_view> plainURLScheme(std::string_view url) {
  if (url.empty()) return std::nullopt;
  if (url[0] == '/') {
    // Not "//", which would start an authority.
    if (url.size() > 1 && url[1] == '/') return std::nullopt;
    return isPlainPath(url) ? std::optional<std::string_view>(std::string_view()) : std::nullopt;
  }
  const std::size_t i = plainRunEnd(url, 0, kSchemeByte);
  if (i == 0 || url.substr(i, 3) != "://") return std::nullopt;
  const std::string_view scheme = url.substr(0, i);
  const std::size_t hostBeg = i + 3;
  const std::size_t hostEnd = plainRunEnd(url, hostBeg, kHostByte);
  if (hostEnd == hostBeg) return std::nullopt;
  const std::string_view path = url.substr(hostEnd);
  if (!path.empty() && path[0] != '/') return std::nullopt;
  return isPlainPath(path) ? std::optional<std::string_view>(scheme) : std::nullopt;
}
Policy::urlVerdict Policy::checkURL(std::string_view rawurl, std::string& normal) const {
  if (!requireParseableURLs) return urlVerdict::keep;
  // Most addresses in a page are already in normal form; they pass or fail on their scheme
  // alone, and stay as written without a copy. Sanitising the HTML of 3.8 MB of documents takes
  // 99.7 million instructions with this shortcut, 106.8 million without (callgrind).
  if (const std::optional<std::string_view> scheme = plainURLScheme(rawurl)) {
    if (scheme->empty()) return allowRelativeURLs ? urlVerdict::keep : urlVerdict::drop;
    const auto allowed = allowURLSchemes.find(*scheme);
    return allowed == allowURLSchemes.end() ? urlVerdict::drop : urlVerdict::keep;
  }
  if (std::any_of(rawurl.begin(), rawurl.end(), isSpaceTabOrLineFeed)) return urlVerdict::drop;

  const std::optional<urlref::URL> u = urlref::Parse(rawurl);
  if (!u) return urlVerdict::drop;

  if (!u->Scheme.empty()) {
    const auto scheme = allowURLSchemes.find(u->Scheme);
    if (scheme == allowURLSchemes.end()) return urlVerdict::drop;
    normal = u->String();
    return urlVerdict::rewrite;
  }

  if (!allowRelativeURLs) return urlVerdict::drop;
  normal = u->String();
  if (normal.empty()) return urlVerdict::drop;
  // The page's reader is a browser, which takes "///x" for the host x where Parse, and so the
  // normal form, takes a path.
  if (u->Host.empty() && !u->HasUser) {
    const std::string_view guard = urlref::RelativeReferenceGuard(normal, urlref::Reader::Browser);
    if (!guard.empty()) normal.insert(0, guard);
  }
  return urlVerdict::rewrite;
}

// ---- The token loop ----

namespace {

// Text after a start tag of these goes out unescaped when the tag was written.
bool isScriptOrStyle(std::string_view name) {
  if (name.size() == 6) return charclass::equalASCIIFold(name, "script");
  return name.size() == 5 && charclass::equalASCIIFold(name, "style");
}

}  // namespace

class pass {
 public:
  pass(const Policy& p, std::size_t sizeHint, hugepage::Memory& memory)
      : p(p), out(sizeHint, memory) {}

  // Acts on one token; false when it ends the stream. In line in every token loop: a call for
  // every token costs a 5 KB page 1.4 % more instructions (callgrind).
  [[gnu::always_inline]] bool take(const Token& t) {
    switch (t.Type) {
      case TokenType::Error:
        // Fail closed: only the plain end of the input keeps what was written.
        if (!t.Eof) out.clear();
        return false;
      case TokenType::Doctype:
        if (p.allowDocType) doctype(t.Data);
        break;
      case TokenType::Comment:
        break;
      case TokenType::StartTag:
        startTag(t);
        break;
      case TokenType::EndTag:
        endTag(t.Data);
        break;
      case TokenType::SelfClosingTag:
        selfClosingTag(t);
        break;
      case TokenType::Text:
        text(t.Data);
        break;
    }
    return true;
  }

  // Text whose escaped form is known: `escaped` is what out.escaped(data) would write.
  [[gnu::always_inline]] void textAsEscaped(std::string_view data, std::string_view escaped) {
    if (skipElementContent) return;
    if (startTagWritten && !mostRecentlyStartedToken.empty()) {
      out.raw(data);
      return;
    }
    out.raw(escaped);
  }

  // Takes the next token of `tokens`, which has just given it; false when it ends the stream.
  [[gnu::always_inline]] bool takeFrom(const htmltok::QuickTokenizer& tokens, const Token& t) {
    if (!tokens.TextAsEscaped().empty()) {
      textAsEscaped(t.Data, tokens.TextAsEscaped());
      return true;
    }
    return take(t);
  }
  [[gnu::always_inline]] bool takeFrom(const htmltok::Tokenizer&, const Token& t) {
    return take(t);
  }

  hugepage::Buffer result() { return out.take(); }

 private:
  // Filters the tag's attributes into cleanAttrs; false when the tag must be dropped because
  // none survived and the element may not stand without them.
  bool keepsAttrs(const Token& t, const elementRule& el) {
    cleanAttrs.clear();
    if (!t.Attr.empty()) p.sanitizeAttrs(t.Data, t.Attr, el.attrs, cleanAttrs);
    return !cleanAttrs.empty() || el.standsWithoutAttrs;
  }

  // A disallowed element's start tag opens a region whose content is dropped when the element
  // skips its content; its end tag closes one.
  static bool skipsContent(const elementRule* el) { return el != nullptr && el->skipsContent; }

  [[gnu::always_inline]] void startTag(const Token& t) {
    if (isScriptOrStyle(t.Data)) {
      mostRecentlyStartedToken.assign(t.Data);
    } else {
      mostRecentlyStartedToken.clear();
    }
    startTagWritten = false;
    const elementRule* el = p.ruleOf(t.Data);
    if (el == nullptr || !el->allowed) {
      dropped();
      if (skipsContent(el)) {
        skipElementContent = true;
        ++skippingElementsCount;
      }
      return;
    }
    if (!keepsAttrs(t, *el)) {
      dropped();
      pushClosingTagToSkip(el);
      return;
    }
    if (skipElementContent) return;
    writeTag(t.Data, ">");
    startTagWritten = true;
  }

  [[gnu::always_inline]] void endTag(std::string_view name) {
    if (!mostRecentlyStartedToken.empty() && mostRecentlyStartedToken == name) {
      mostRecentlyStartedToken.clear();
    }
    const elementRule* el = p.ruleOf(name);
    if (skipClosingTag && closingTagToSkipStack.back().element == el) {
      dropped();
      popClosingTagToSkip();
      return;
    }
    if (el == nullptr || !el->allowed) {
      // The end tag of a region whose content is dropped is inside it.
      dropped();
      if (skipsContent(el) && skippingElementsCount > 0) {
        if (--skippingElementsCount == 0) skipElementContent = false;
      }
      return;
    }
    if (skipElementContent) return;
    char* w = out.room(name.size() + 3);
    *w++ = '<';
    *w++ = '/';
    w = output::put(w, name);
    *w++ = '>';
    out.wrote(w);
  }

  // The element's rule stands for its name: rules are found by the exact name, one per name.
  void pushClosingTagToSkip(const elementRule* el) {
    if (closingTagToSkipStack.empty() || closingTagToSkipStack.back().element != el) {
      closingTagToSkipStack.push_back({el, 0});
    }
    ++closingTagToSkipStack.back().count;
    skipClosingTag = true;
  }
  void popClosingTagToSkip() {
    if (--closingTagToSkipStack.back().count == 0) closingTagToSkipStack.pop_back();
    skipClosingTag = !closingTagToSkipStack.empty();
  }

  void selfClosingTag(const Token& t) {
    const elementRule* el = p.allowedElement(t.Data);
    if (el == nullptr || !keepsAttrs(t, *el)) {
      dropped();
      return;
    }
    if (skipElementContent) return;
    writeTag(t.Data, "/>");
  }

  // A tag was dropped: a space stands for it where the policy asks for one, outside regions
  // whose content is dropped.
  void dropped() {
    if (p.addSpaces && !skipElementContent) out.raw(" ");
  }

  void doctype(std::string_view data) {
    if (skipElementContent) return;
    out.raw("<!DOCTYPE");
    if (!data.empty()) {
      out.raw(" ");
      out.escaped(data);
    }
    out.raw(">");
  }

  void text(std::string_view data) {
    if (skipElementContent) return;
    // Raw text of a script or style element goes out as it came, but only inside a start tag
    // that was written: anywhere else it would be markup.
    if (startTagWritten && !mostRecentlyStartedToken.empty()) {
      out.raw(data);
      return;
    }
    out.escaped(data);
  }

  // `close` is ">" or "/>".
  [[gnu::always_inline]] void writeTag(std::string_view name, std::string_view close) {
    char* w = out.room(name.size() + 3);
    *w++ = '<';
    w = output::put(w, name);
    if (!cleanAttrs.empty()) {
      out.wrote(w);
      writeAttrs();
      w = out.room(2);
    }
    out.wrote(output::put(w, close));
  }

  void writeAttrs() {
    for (std::size_t i = 0; i < cleanAttrs.size(); ++i) {
      const attrList::attr a = cleanAttrs[i];
      char* w = out.room(a.Key.size() + 3);
      *w++ = ' ';
      w = output::put(w, a.Key);
      *w++ = '=';
      *w++ = '"';
      out.wrote(w);
      out.escaped(a.Val);
      out.escaped(a.Suffix);
      w = out.room(1);
      *w++ = '"';
      out.wrote(w);
    }
  }

  const Policy& p;
  output out;
  bool skipElementContent = false;
  std::size_t skippingElementsCount = 0;
  bool skipClosingTag = false;
  // The elements whose start tags were dropped for want of attributes, innermost last, so that
  // their end tags go too; a run of one element is one entry, as a document of nothing but
  // "<a>" would otherwise hold an entry for every three bytes.
  struct skippedRun {
    const elementRule* element;
    std::size_t count;
  };
  std::vector<skippedRun> closingTagToSkipStack;
  // The name of the last start tag when it is script or style in any case, else empty: no other
  // name changes how text is written, so no other name is kept.
  std::string mostRecentlyStartedToken;
  bool startTagWritten = false;  // whether the start tag of mostRecentlyStartedToken was written
  attrList cleanAttrs;
};

namespace {

// The token loop over `tokens`, up to the Error token. Its own function,
// as the compiler lays the loop out best so: written in Policy::sanitize itself, it cost a 5 KB
// page 84 instructions more (callgrind).
template <class Tokens>
hugepage::Buffer runPass(const Policy& p, std::size_t sizeHint, hugepage::Memory& memory,
                         Tokens& tokens) {
  pass run(p, sizeHint, memory);
  while (run.takeFrom(tokens, tokens.Next())) {
  }
  return run.result();
}

// The bytes of `b` as a string; `b` is given back.
std::string toString(hugepage::Buffer&& b) {
  std::string s(b.view());
  b.release();
  return s;
}

// The sanitised text of `html` whole, read with a tokenizer of type Tokens: HTML of nothing but
// white space is given back as it is.
template <class Tokens>
hugepage::Buffer sanitizeWhole(const Policy& p, std::string_view html, hugepage::Memory& memory) {
  if (unitext::TrimSpace(html).empty()) {
    hugepage::Buffer copy(memory);
    copy.reserve(html.size());
    if (!html.empty()) std::memcpy(copy.end(), html.data(), html.size());
    copy.appended(html.size());
    return copy;
  }
  Tokens tokens(html);
  return runPass(p, html.size(), memory, tokens);
}

}  // namespace

// The plain reading, every token by the Tokenizer: what the quick reading of the sanitiser in
// pieces is held to.
hugepage::Buffer Policy::sanitizeBytes(std::string_view html, hugepage::Memory& memory) const {
  return sanitizeWhole<htmltok::Tokenizer>(*this, html, memory);
}

std::string Policy::SanitizeBytes(std::string_view html) const {
  return toString(sanitizeBytes(html, hugepage::Heap()));
}

// ---- In pieces ----

Sanitizer::Sanitizer(const Policy& p, std::size_t sizeHint, std::size_t firstRead)
    : Sanitizer(p, sizeHint, hugepage::Heap(), firstRead) {}

Sanitizer::Sanitizer(const Policy& p, std::size_t sizeHint, hugepage::Memory& memory,
                     std::size_t firstRead)
    : policy_(p), memory_(memory), sizeHint_(sizeHint), held_(memory), retryAt_(firstRead) {}

Sanitizer::~Sanitizer() = default;

void Sanitizer::Feed(std::string_view html) {
  if (held_.size() == 0 && html.size() >= retryAt_) {
    // Most pieces leave only a few bytes behind: those alone are copied.
    const std::size_t used = settle(html);
    held_.append(html.substr(used));
    retryAt_ = used == 0 ? 2 * held_.size() : 0;
    return;
  }
  // Text that cannot be read yet (an unclosed comment keeps all after it) can grow to the size
  // of the whole HTML, but mostly what is held is the end of one piece and the next. It grows
  // as it is needed, and from a huge page on in a mapping of its own that grows without a
  // copy: no moment holds the long text twice.
  held_.append(html);
  if (held_.size() < retryAt_) return;
  const std::size_t used = settle(held_.view());
  held_.dropFront(used);
  retryAt_ = used == 0 ? 2 * held_.size() : 0;
}

std::size_t Sanitizer::settle(std::string_view html) {
  // A page whose HTML comes in one piece is about as long as that piece.
  if (pass_ == nullptr)
    pass_ = std::make_unique<pass>(policy_, std::max(sizeHint_, html.size()), memory_);
  htmltok::QuickTokenizer tokens(html);
  for (;;) {
    const std::size_t start = tokens.Offset();
    const Token& t = tokens.Next();
    if (t.Type == TokenType::Error || tokens.Offset() == html.size() ||
        (tokens.RawTextPending() && tokens.RawTextEnd() == html.size())) {
      settled_ += start;
      return start;
    }
    pass_->takeFrom(tokens, t);
  }
}

std::string Sanitizer::Finish() {
  return toString(FinishBuffer());
}

hugepage::Buffer Sanitizer::whole(std::string_view html) {
  return sanitizeWhole<htmltok::QuickTokenizer>(policy_, html, memory_);
}

hugepage::Buffer Sanitizer::FinishBuffer(std::string_view last) {
  // HTML that comes all in its last piece (a small page's) is read where it is, not copied to
  // be held first.
  if (settled_ == 0 && held_.size() == 0) return whole(last);
  Feed(last);
  return FinishBuffer();
}

hugepage::Buffer Sanitizer::FinishBuffer() {
  // Nothing read yet: the whole text is here.
  if (settled_ == 0) return whole(held_.view());
  // Once anything has gone to the pass, a "<" that starts markup or an "&" that the quick
  // reading stopped at has been read, so the text is not only white space.
  htmltok::QuickTokenizer tokens(held_.view());
  while (pass_->takeFrom(tokens, tokens.Next())) {
  }
  held_.release();
  return pass_->result();
}

}  // namespace scourwell
