// The optional inline features: strikethrough, bare addresses as links, and the test that
// keeps emphasis out of words.
#include "tarnwick/inlineext.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "tarnwick/inline.h"
#include "tarnwick/scans.h"

namespace tarnwick {

namespace {

using bytewise::IsAlnum;
using detail::isSpace;
using detail::Scans;

constexpr bool isAsciiPunct(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) ||
         (b >= 0x7B && b <= 0x7E);
}

std::array<inlineParser, 256> extendedTable(const std::array<inlineParser, 256>& core,
                                            Extensions e) {
  std::array<inlineParser, 256> t = core;
  if ((e & ExtStrikethrough) != 0) t['~'] = strikethrough;
  if ((e & ExtNewlineBreaks) != 0) t['\n'] = lineBreak;
  if ((e & ExtNoIntraWordEmphasis) != 0) {
    t['*'] = emphasisOutsideWords;
    t['_'] = emphasisOutsideWords;
  }
  if ((e & ExtBareLinks) != 0) {
    // A web address starts with one of these letters; an e-mail address is known at its "@".
    for (char c : std::string_view("whHfF"))
      t[static_cast<unsigned char>(c)] = autoLinkAtLetter;
    t['@'] = autoLinkAtSign;
    t['_'] = t['_'] == emphasis ? emphasisOutsideEmail : emphasisOutsideWordsAndEmail;
  }
  return t;
}

// The features that change the table, one bit of a table's index each.
constexpr std::array<Extensions, 4> kTableBits = {ExtStrikethrough, ExtBareLinks, ExtNewlineBreaks,
                                                  ExtNoIntraWordEmphasis};

constexpr std::size_t tableIndex(Extensions e) {
  std::size_t index = 0;
  for (std::size_t k = 0; k < kTableBits.size(); ++k) {
    if ((e & kTableBits[k]) != 0) index |= std::size_t{1} << k;
  }
  return index;
}

}  // namespace

const inlineParser* inlineHandlersFor(const std::array<inlineParser, 256>& core, Extensions e) {
  if (tableIndex(e) == 0) return core.data();
  using Table = std::array<inlineParser, 256>;
  static const std::array<Table, 16> tables = [&core] {
    std::array<Table, 16> all{};
    for (std::size_t i = 0; i < all.size(); ++i) {
      Extensions bits = 0;
      for (std::size_t k = 0; k < kTableBits.size(); ++k) {
        if ((i & (std::size_t{1} << k)) != 0) bits |= kTableBits[k];
      }
      all[i] = extendedTable(core, bits);
    }
    return all;
  }();
  return tables[tableIndex(e)].data();
}

// A byte of a word: neither white space nor ASCII punctuation. Bytes of other scripts count,
// so emphasis stays out of words written in any of them.
bool isWordByte(char c) {
  return !isSpace(c) && !isAsciiPunct(c);
}

InlineResult emphasisOutsideWords(Markdown& p, std::string_view data, std::size_t offset) {
  if (opensInsideWord(p, data, offset)) return {};
  return emphasis(p, data, offset);
}

InlineResult backslashBreak(Markdown& p, std::string_view t) {
  if (t[1] != '\n' || (p.extensions & ExtBackslashBreaks) == 0) return {};
  return {2, p.tree.NewNode(NodeType::Hardbreak)};
}

// --- Strikethrough ---

static_assert(detail::emphasisDelimiterIndex('~') < detail::kEmphasisDelimiters.size(),
              "strikethrough's delimiter needs its place in kEmphasisDelimiters");

InlineResult strikethrough(Markdown& p, std::string_view data, std::size_t offset) {
  // The run is judged at its first tilde: a run of three or more strikes nothing, and neither
  // does any tilde inside it.
  if (offset > 0 && data[offset - 1] == '~') return {};
  std::string_view t = data.substr(offset);
  std::size_t n = 0;
  while (n < t.size() && n < 3 && t[n] == '~')
    ++n;
  if (n > 2 || n >= t.size() || isSpace(t[n])) return {};
  if (opensInsideWord(p, data, offset)) return {};
  std::string_view u = t.substr(n);
  std::size_t q = 0;
  if (n == 1) {
    q = Scans(p, u).emphasisCloser(0, '~');
    if (q == 0 || (q + 1 < u.size() && u[q + 1] == '~') || isSpace(u[q - 1])) return {};
  } else {
    q = Scans(p, u).doubleCloser('~');
    if (q >= u.size() || (q + 2 < u.size() && u[q + 2] == '~')) return {};
  }
  if (closesInsideWord(p, u, q + n)) return {};
  Node* del = p.tree.NewNode(NodeType::Del);
  parseInline(p, del, u.substr(0, q));
  return {n + q + n, del};
}

// --- Bare addresses ---

namespace {

bool startsWithNoCase(std::string_view t, std::string_view prefix) {
  if (t.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (bytewise::ToLower(t[i]) != prefix[i]) return false;
  }
  return true;
}

constexpr bool isNonAscii(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

// The end of the domain that starts at i: segments of letters, digits, "_", "-" and bytes of
// other scripts, separated by "."; i itself when there is none. An underscore in either of the
// last two segments, or no period where one is needed, makes it no domain.
std::size_t domainEnd(std::string_view t, std::size_t i, bool needPeriod) {
  if (i >= t.size() || !(IsAlnum(t[i]) || isNonAscii(t[i]))) return i;
  std::size_t j = i;
  bool periods = false;
  bool lastUnderscore = false, beforeUnderscore = false;
  for (; j < t.size(); ++j) {
    const char c = t[j];
    if (c == '.') {
      beforeUnderscore = lastUnderscore;
      lastUnderscore = false;
      periods = true;
    } else if (c == '_') {
      lastUnderscore = true;
    } else if (!(IsAlnum(c) || c == '-' || isNonAscii(c))) {
      break;
    }
  }
  if (lastUnderscore || beforeUnderscore || (needPeriod && !periods)) return i;
  return j;
}

// Drops the bytes that end a sentence rather than the address from the end of t[0, end):
// trailing punctuation and quotes, a ")" without its "(", and what looks like a character
// reference. The parentheses are counted once, so a long run of ")" is dropped in one pass.
std::size_t trimAddressEnd(std::string_view t, std::size_t end) {
  std::size_t opening = 0, closing = 0;
  for (std::size_t i = 0; i < end; ++i) {
    opening += t[i] == '(';
    closing += t[i] == ')';
  }
  while (end > 0) {
    const char c = t[end - 1];
    if (std::string_view("?!.,:*_~'\"").find(c) != std::string_view::npos) {
      --end;
    } else if (c == ';') {
      std::size_t b = end - 1;
      while (b > 0 && IsAlnum(t[b - 1]))
        --b;
      end = b > 0 && b < end - 1 && t[b - 1] == '&' ? b - 1 : end - 1;
    } else if (c == ')' && closing > opening) {
      --closing;
      --end;
    } else {
      break;
    }
  }
  return end;
}

// A web address at the start of t: its length, or 0.
std::size_t webAddress(std::string_view t) {
  std::size_t hostAt = 0;
  bool www = false;
  for (std::string_view scheme : {"http://", "https://", "ftp://"}) {
    if (startsWithNoCase(t, scheme)) hostAt = scheme.size();
  }
  if (hostAt == 0 && t.starts_with("www.")) {
    www = true;
  } else if (hostAt == 0) {
    return 0;
  }
  const std::size_t host = domainEnd(t, hostAt, www);
  if (host == hostAt) return 0;
  std::size_t end = host;
  while (end < t.size() && !isSpace(t[end]) && t[end] != '<')
    ++end;
  end = trimAddressEnd(t, end);
  return end > (www ? 4 : hostAt) ? end : 0;
}

constexpr bool isLocalByte(char c) {
  return IsAlnum(c) || c == '.' || c == '-' || c == '_' || c == '+';
}

// An e-mail address at the start of t: its length, or 0. The part after the "@" needs a period
// followed by a letter or digit, and may not end in "-" or "_"; final periods are dropped.
std::size_t emailAddress(std::string_view t) {
  std::size_t at = 0;
  while (at < t.size() && isLocalByte(t[at]))
    ++at;
  if (at == 0 || at >= t.size() || t[at] != '@') return 0;
  std::size_t end = at + 1;
  bool period = false;
  for (; end < t.size(); ++end) {
    const char c = t[end];
    if (c == '.' && end + 1 < t.size() && IsAlnum(t[end + 1])) {
      period = true;
    } else if (c == '@') {
      return 0;
    } else if (!(IsAlnum(c) || c == '-' || c == '_' || c == '.')) {
      break;
    }
  }
  while (end > at + 1 && t[end - 1] == '.')
    --end;
  if (!period || end == at + 1 || t[end - 1] == '-' || t[end - 1] == '_') return 0;
  return end;
}

}  // namespace

BareLink bareLinkAt(std::string_view t, bool linkStart, bool emailStart) {
  if (linkStart) {
    if (const std::size_t n = webAddress(t); n > 0) {
      return {n, t.starts_with("www.") ? std::string_view("http://") : std::string_view()};
    }
  }
  if (emailStart) {
    if (const std::size_t n = emailAddress(t); n > 0) return {n, "mailto:"};
  }
  return {};
}

namespace {

InlineResult linkTo(Markdown& p, std::string_view text, std::string_view prefix) {
  Node* n = p.tree.NewNode(NodeType::Link);
  if (prefix.empty()) {
    n->SetDestination(text);
  } else {
    std::string destination(prefix);
    destination.append(text);
    n->SetDestination(p.tree.Keep(std::move(destination)));
  }
  Node* literal = p.tree.NewNode(NodeType::Text);
  literal->Literal = text;
  n->AppendChild(literal);
  return {text.size(), n};
}

}  // namespace

InlineResult maybeAutoLink(Markdown& p, std::string_view data, std::size_t offset) {
  // Link text holds no links, and a link or code span that starts earlier has already taken its
  // bytes, so only the text around constructs is looked at.
  if (p.insideLink) return {};
  const char before = offset > 0 ? data[offset - 1] : ' ';
  // A web address starts a word: after white space or punctuation, not after a letter or digit
  // of any script.
  const bool linkStart = !IsAlnum(before) && !isNonAscii(before);
  // An address's part before the "@" is taken whole, from its first byte on.
  const bool emailStart = !isLocalByte(before);
  if (!linkStart && !emailStart) return {};
  std::string_view t = data.substr(offset);
  const BareLink found = bareLinkAt(t, linkStart, emailStart);
  if (found.length == 0) return {};
  return linkTo(p, t.substr(0, found.length), found.prefix);
}

// --- E-mail addresses found at their "@" ---
//
// maybeAutoLink tried at every letter and digit is the plain reading; the table asks it only at
// the letters a web address starts with, and finds an e-mail address at its "@" instead, then
// takes back the bytes before it. That reading takes an address at the first byte of its run
// of local-part bytes, before any construct inside the run could start, so the handlers at
// those bytes ("_", and the letters) stand back inside a run that makes an address.

struct EmailRunMemory {
  // What was found about the run the handlers of one nesting level were last inside: the
  // scanner moves forward through a text and asks at many bytes of one run.
  struct Run {
    std::uint32_t paragraph = 0;
    const char* text = nullptr;  // the text asked about: a run is cut by its ends
    const char* textEnd = nullptr;
    const char* from = nullptr;  // bytes of the run, from here
    const char* end = nullptr;   // to here
    bool email = false;          // an address starts at the run's start
  };
  std::array<Run, 17> levels;
};

namespace {

// The first byte of the run of local-part bytes that ends before `end`, where the plain reading
// would try an address; npos when it would try none there, since the run starts in text a
// construct has taken (the bytes before the scanner's pending text).
std::size_t localRunStart(const Markdown& p, std::string_view data, std::size_t end) {
  const auto floor = static_cast<std::size_t>(p.inlineTextStart - data.data());
  std::size_t start = end;
  while (start > floor && isLocalByte(data[start - 1]))
    --start;
  if (start > 0 && isLocalByte(data[start - 1])) return std::string_view::npos;
  return start;
}

// The length of the address the plain reading takes at data[start], or 0.
std::size_t emailAt(const Markdown& p, std::string_view data, std::size_t start) {
  if (p.insideLink || start == std::string_view::npos || !IsAlnum(data[start])) return 0;
  return emailAddress(data.substr(start));
}

// Whether data[offset], a local-part byte after another, lies in an address that starts at its
// run's start.
bool insideEmail(Markdown& p, std::string_view data, std::size_t offset) {
  if (offset == 0 || !isLocalByte(data[offset - 1]) || p.insideLink) return false;
  const char* at = data.data() + offset;
  const char* textEnd = data.data() + data.size();
  EmailRunMemory::Run scratch;
  EmailRunMemory::Run* run = &scratch;
  const auto level = static_cast<std::size_t>(p.nesting);
  if (level < EmailRunMemory{}.levels.size()) {
    if (!p.emailRuns) p.emailRuns = std::make_shared<EmailRunMemory>();
    run = &p.emailRuns->levels[level];
    // Within a run the answer holds: a construct taken inside it (only when there is no
    // address) leaves none there.
    if (run->paragraph == p.inlineParagraphs && run->text == data.data() &&
        run->textEnd == textEnd && run->from <= at && at < run->end) {
      return run->email;
    }
  }
  std::size_t end = offset;
  while (end < data.size() && isLocalByte(data[end]))
    ++end;
  const bool email =
      end < data.size() && data[end] == '@' && emailAt(p, data, localRunStart(p, data, offset)) > 0;
  *run = {p.inlineParagraphs, data.data(), textEnd, at, data.data() + end, email};
  return email;
}

}  // namespace

InlineResult autoLinkAtLetter(Markdown& p, std::string_view data, std::size_t offset) {
  if (insideEmail(p, data, offset)) return {};
  return maybeAutoLink(p, data, offset);
}

InlineResult autoLinkAtSign(Markdown& p, std::string_view data, std::size_t offset) {
  const std::size_t start = localRunStart(p, data, offset);
  const std::size_t n = emailAt(p, data, start);
  if (n == 0) return {};
  InlineResult r = linkTo(p, data.substr(start, n), "mailto:");
  p.inlineTakeBack = offset - start;
  r.consumed = n - p.inlineTakeBack;
  return r;
}

InlineResult emphasisOutsideEmail(Markdown& p, std::string_view data, std::size_t offset) {
  if (insideEmail(p, data, offset)) return {};
  return emphasis(p, data, offset);
}

InlineResult emphasisOutsideWordsAndEmail(Markdown& p, std::string_view data, std::size_t offset) {
  if (insideEmail(p, data, offset)) return {};
  return emphasisOutsideWords(p, data, offset);
}

}  // namespace tarnwick
