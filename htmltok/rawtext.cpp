// Finding the end of raw text. Raw text is delivered unchanged apart from line ends and NUL, so
// only the position of the closing end tag matters here; the tag itself is then read as any
// other end tag. Each search is one forward pass.
#include "htmltok/rawtext.h"

#include <array>
#include <cstring>

#include "htmltok/rewrite.h"

namespace htmltok::detail {

namespace {

using bytewise::IsAlpha;
using bytewise::IsHtmlSpace;

constexpr std::array<RawElement, 10> kRawElements = {{
    {"iframe", RawKind::RawText},
    {"noembed", RawKind::RawText},
    {"noframes", RawKind::RawText},
    {"noscript", RawKind::RawText},
    {"plaintext", RawKind::PlainText},
    {"script", RawKind::Script},
    {"style", RawKind::RawText},
    {"textarea", RawKind::RcData},
    {"title", RawKind::RcData},
    {"xmp", RawKind::RawText},
}};

constexpr std::string_view kScript = "script";

// Whether s[at] starts "</" + name + (white space, "/" or ">").
bool endTagAt(std::string_view s, std::size_t at, std::string_view name) {
  const std::size_t after = at + 2 + name.size();
  return after < s.size() && s[at + 1] == '/' && StartsWithFolded(s.substr(at + 2), name) &&
         (IsHtmlSpace(s[after]) || s[after] == '/' || s[after] == '>');
}

// The ASCII letters starting at `from`: where they end, and whether they spell "script".
struct Letters {
  std::size_t end;
  bool script;
};

Letters lettersAt(std::string_view s, std::size_t from) {
  std::size_t end = from;
  while (end < s.size() && IsAlpha(s[end]))
    ++end;
  return {end, end - from == kScript.size() && StartsWithFolded(s.substr(from), kScript)};
}

bool endsDoubleEscape(char c) {
  return IsHtmlSpace(c) || c == '/' || c == '>';
}

// The script-data states, folded: the escape states are told apart only by `state`, and the
// dash states by `dashes`, the count of dashes just read (capped at 2).
enum class ScriptState { Data, Escaped, DoubleEscaped };

struct ScriptScan {
  std::string_view s;
  ScriptState state = ScriptState::Data;
  int dashes = 0;

  // One step from `i` in the data state. Returns where to go on, or s.size() + 1 for "found".
  std::size_t data(std::size_t i, std::size_t& end) {
    const void* lt = std::memchr(s.data() + i, '<', s.size() - i);
    if (lt == nullptr) return end = s.size();
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lt) - s.data());
    if (endTagAt(s, at, kScript)) return end = at;
    if (s.substr(at).starts_with("<!--")) {
      state = ScriptState::Escaped;
      dashes = 2;  // "<!-->" closes the section at once
      return at + 4;
    }
    return at + 1;
  }

  // The dashes of a "<!--" section and the "-->" that closes it, alike in both escaped states:
  // true when `c` was one of them (it takes one byte).
  bool sectionDashOrClose(char c) {
    if (c == '-') {
      dashes = dashes < 2 ? dashes + 1 : 2;
      return true;
    }
    const bool closes = c == '>' && dashes == 2;
    dashes = 0;
    if (closes) state = ScriptState::Data;
    return closes;
  }

  // One step at `i` inside an escaped "<!--" section.
  std::size_t escaped(std::size_t i, std::size_t& end) {
    const char c = s[i];
    if (sectionDashOrClose(c)) return i + 1;
    if (c != '<' || i + 1 == s.size()) return i + 1;
    if (endTagAt(s, i, kScript)) return end = i;
    if (!IsAlpha(s[i + 1])) return i + 1;
    const Letters word = lettersAt(s, i + 1);
    if (word.end == s.size() || !endsDoubleEscape(s[word.end])) return word.end;
    if (word.script) state = ScriptState::DoubleEscaped;
    return word.end + 1;
  }

  // One step at `i` inside the double-escaped part of a section.
  std::size_t doubleEscaped(std::size_t i) {
    const char c = s[i];
    if (sectionDashOrClose(c)) return i + 1;
    if (c != '<' || i + 2 >= s.size() || s[i + 1] != '/') return i + 1;
    const Letters word = lettersAt(s, i + 2);
    if (word.end == s.size() || !endsDoubleEscape(s[word.end])) return word.end;
    if (word.script) state = ScriptState::Escaped;
    return word.end + 1;
  }
};

}  // namespace

RawElement FindRawElement(std::string_view name) {
  for (const RawElement& e : kRawElements) {
    if (e.name == name) return e;
  }
  return {{}, RawKind::None};
}

std::size_t FindRawTextEnd(std::string_view s, std::size_t from, std::string_view name) {
  std::size_t i = from;
  while (i < s.size()) {
    const void* lt = std::memchr(s.data() + i, '<', s.size() - i);
    if (lt == nullptr) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lt) - s.data());
    if (endTagAt(s, at, name)) return at;
    i = at + 1;
  }
  return s.size();
}

std::size_t FindScriptEnd(std::string_view s, std::size_t from) {
  ScriptScan scan{s};
  std::size_t end = s.size() + 1;
  std::size_t i = from;
  while (i < s.size() && end > s.size()) {
    switch (scan.state) {
      case ScriptState::Data:
        i = scan.data(i, end);
        break;
      case ScriptState::Escaped:
        i = scan.escaped(i, end);
        break;
      case ScriptState::DoubleEscaped:
        i = scan.doubleEscaped(i);
        break;
    }
  }
  return end > s.size() ? s.size() : end;
}

}  // namespace htmltok::detail
