// The renderer's escaping writers.
#include "tarnwick/esc.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "bytewise/anyof.h"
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

// The same bytes as a set: one byte per test keeps the scan over plain text tight. Testing the
// table of texts for an empty entry instead costs 0.7 M more instructions in the renderer on
// 1.8 MB of real documents (14.1 M in all) and 2.2 M more on 1 MB of autolinks (52.7 M).
constexpr std::array<bool, 256> makeSpecial() {
  std::array<bool, 256> t{};
  for (unsigned char c : {'"', '&', '<', '>'})
    t[c] = true;
  return t;
}

constexpr std::array<bool, 256> kSpecial = makeSpecial();

// Text runs long between special bytes, so it is tested a block of bytes at a time, as a
// vector compared with all four at once (a GCC and Clang vector type, which every target they
// build for supports, with vector instructions where it has them). Against a test of every
// byte, blocks of 16 save 9.6 M of 151 M instructions of the whole program on 1.8 MB of real
// documents. Addresses, link texts and the text between inline nodes are often shorter than
// that, so one block of 8 and then one of 4 follow: against blocks of 16 alone they save 0.85 M
// more there and 7.8 M of 316 M on 1 MB of autolinks. The block of 4 alone saves 5.5 M of
// 944 M on 10 MB of documents and costs 0.3 M of 331 M on 1 MB of inline links.
using bytewise::Block16;
using bytewise::Block4;
using bytewise::Block8;

template <class Block>
bool blockHasSpecial(const char* p) {
  return bytewise::AnyOfInBlock<Block, '"', '&', '<', '>'>(p);
}

}  // namespace

const std::array<std::string_view, 256> htmlEscaper = makeEscaper();

void escapeHTML(std::string& w, std::string_view s) {
  std::size_t run = 0;  // where the bytes not yet written start
  auto escapeByte = [&](std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!kSpecial[c]) return;
    w.append(s.data() + run, i - run);
    w.append(htmlEscaper[c]);
    run = i + 1;
  };
  std::size_t i = 0;
  for (; s.size() - i >= sizeof(Block16); i += sizeof(Block16)) {
    if (!blockHasSpecial<Block16>(s.data() + i)) continue;
    for (std::size_t j = i; j < i + sizeof(Block16); ++j)
      escapeByte(j);
  }
  if (s.size() - i >= sizeof(Block8) && !blockHasSpecial<Block8>(s.data() + i)) {
    i += sizeof(Block8);
  }
  if (s.size() - i >= sizeof(Block4) && !blockHasSpecial<Block4>(s.data() + i)) {
    i += sizeof(Block4);
  }
  for (; i < s.size(); ++i)
    escapeByte(i);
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
    if (const std::size_t used = charref::DecodeOne(decoded, s, charref::Mode::Text)) {
      escapeHTML(w, decoded);
      s.remove_prefix(used);
    } else {
      w.append(htmlEscaper['&']);
      s.remove_prefix(1);
    }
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
