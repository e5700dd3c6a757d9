// Span rewriting. The common case, a span with nothing to rewrite, is found with memchr so
// that plain text costs a scan and no copy; only spans that need work are copied, in runs
// between the bytes that need it.
#include "htmltok/rewrite.h"

#include <array>
#include <cstring>

#include "charref/charref.h"

namespace htmltok::detail {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::size_t firstOf(std::string_view s, char c) {
  if (s.empty()) return 0;
  const void* p = std::memchr(s.data(), c, s.size());
  return p == nullptr ? s.size() : static_cast<std::size_t>(static_cast<const char*>(p) - s.data());
}

// Offset of the first byte `rule` rewrites, or s.size().
std::size_t firstSpecial(std::string_view s, Rule rule, const ByteSet& special) {
  if (rule == Rule::Name) {
    std::size_t i = 0;
    while (i < s.size() && !special[static_cast<unsigned char>(s[i])])
      ++i;
    return i;
  }
  std::size_t first = firstOf(s, '\r');
  if (special[0]) first = std::min(first, firstOf(s.substr(0, first), '\0'));
  if (special['&']) first = std::min(first, firstOf(s.substr(0, first), '&'));
  return first;
}

}  // namespace

bool Rewrite(std::string_view s, Rule rule, std::string& out) {
  const ByteSet& special = kRewrittenBytes[static_cast<int>(rule)];
  std::size_t i = firstSpecial(s, rule, special);
  if (i == s.size()) return false;
  const charref::Mode mode =
      rule == Rule::AttrValue ? charref::Mode::Attribute : charref::Mode::Text;
  out.assign(s.substr(0, i));
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\r') {
      // CR LF and a lone CR both become one LF: drop the CR of a pair, turn a lone one.
      if (i + 1 == s.size() || s[i + 1] != '\n') out += '\n';
      ++i;
    } else if (c == '\0') {
      out += kReplacement;
      ++i;
    } else if (c == '&') {
      const std::size_t n = charref::DecodeOne(out, s.substr(i), mode);
      if (n == 0) out += '&';
      i += n == 0 ? 1 : n;
    } else {
      out += bytewise::ToLower(c);
      ++i;
    }
    std::size_t run = i;
    while (run < s.size() && !special[static_cast<unsigned char>(s[run])])
      ++run;
    out.append(s.data() + i, run - i);
    i = run;
  }
  return true;
}

}  // namespace htmltok::detail
