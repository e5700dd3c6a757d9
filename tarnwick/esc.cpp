// The renderer's escaping writers.
#include "tarnwick/esc.h"

#include <cstdint>
#include <cstring>

#include "charref/charref.h"

namespace tarnwick {

namespace {

constexpr std::array<std::string_view, 256> makeEscaper() {
  std::array<std::string_view, 256> t{};
  t['"'] = "&quot;";
  t['&'] = "&amp;";
  t['<'] = "&lt;";
  t['>'] = "&gt;";
  return t;
}

// The same bytes as a set: one byte per test keeps the scan over plain text tight.
constexpr std::array<bool, 256> makeSpecial() {
  std::array<bool, 256> t{};
  for (unsigned char c : {'"', '&', '<', '>'})
    t[c] = true;
  return t;
}

constexpr std::array<bool, 256> kSpecial = makeSpecial();

// Text runs long between special bytes, so it is tested sixteen bytes at a time, as a vector
// of bytes compared with all four at once (a GCC and Clang vector type, which every target they
// build for supports, with vector instructions where it has them).
constexpr std::size_t kBlock = 16;
using bytes16 = unsigned char __attribute__((vector_size(kBlock)));

bool blockHasSpecial(const char* p) {
  bytes16 v;
  std::memcpy(&v, p, sizeof v);
  const bytes16 hit = (v == '"') | (v == '&') | (v == '<') | (v == '>');
  std::uint64_t halves[2];
  std::memcpy(halves, &hit, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

}  // namespace

const std::array<std::string_view, 256> htmlEscaper = makeEscaper();

void escapeHTML(std::string& w, std::string_view s) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (s.size() - i >= kBlock && !blockHasSpecial(s.data() + i)) {
      i += kBlock;
      continue;
    }
    const auto c = static_cast<unsigned char>(s[i++]);
    if (!kSpecial[c]) continue;
    w.append(s.data() + run, i - 1 - run);
    w.append(htmlEscaper[c]);
    run = i;
  }
  if (run < s.size()) w.append(s.data() + run, s.size() - run);
}

namespace {

// Writes `s`, which has an ampersand at `amp`, with its character references decoded and then
// escaped, one reference at a time rather than through a decoded copy of the whole text.
void escapeDecoded(std::string& w, std::string_view s, std::size_t amp) {
  // One reference decodes to at most six bytes, which the string holds without the heap.
  std::string decoded;
  for (; amp != std::string_view::npos; amp = s.find('&')) {
    escapeHTML(w, s.substr(0, amp));
    s.remove_prefix(amp);
    decoded.clear();
    std::size_t used = charref::DecodeOne(decoded, s, charref::Mode::Text);
    if (used == 0) {
      decoded = "&";
      used = 1;
    }
    escapeHTML(w, decoded);
    s.remove_prefix(used);
  }
  escapeHTML(w, s);
}

}  // namespace

void escLink(std::string& w, std::string_view s) {
  if (const std::size_t amp = s.find('&'); amp != std::string_view::npos) {
    escapeDecoded(w, s, amp);
  } else {
    escapeHTML(w, s);
  }
}

}  // namespace tarnwick
