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
// that, so blocks of 8 and 4 test them too: against blocks of 16 alone they saved 0.85 M more
// there and 7.8 M of 316 M on 1 MB of autolinks.
using bytewise::Block16;
using bytewise::Block4;
using bytewise::Block8;

template <class Block>
bool blockHasSpecial(const char* p) {
  return bytewise::AnyOfInBlock<Block, '"', '&', '<', '>'>(p);
}

}  // namespace

const std::array<std::string_view, 256> htmlEscaper = makeEscaper();

namespace {

// Whether `s` holds one of the four bytes. Blocks that overlap the one before them cover the
// end of a text, so no text of four bytes or more is looked at a byte at a time.
bool hasSpecial(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  if (n >= sizeof(Block16)) {
    std::size_t i = 0;
    for (; n - i > sizeof(Block16); i += sizeof(Block16)) {
      if (blockHasSpecial<Block16>(p + i)) return true;
    }
    return blockHasSpecial<Block16>(p + n - sizeof(Block16));
  }
  if (n >= sizeof(Block8)) {
    return blockHasSpecial<Block8>(p) || blockHasSpecial<Block8>(p + n - sizeof(Block8));
  }
  if (n >= sizeof(Block4)) {
    return blockHasSpecial<Block4>(p) || blockHasSpecial<Block4>(p + n - sizeof(Block4));
  }
  for (const char c : s) {
    if (kSpecial[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

// Writes `s`, which holds at least one of the four bytes.
[[gnu::noinline]] void escapeSpecials(std::string& w, std::string_view s) {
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
  for (; i < s.size(); ++i)
    escapeByte(i);
  if (run < s.size()) w.append(s.data() + run, s.size() - run);
}

}  // namespace

// Nearly every text the renderer writes holds none of the four bytes: it is tested first, with
// blocks only, and then copied in one append; the escaping loop runs on the few others. On 10 MB
// of documents, where half a million texts average twenty bytes, the whole program takes 1,006.1
// M instructions this way and 1,009.4 M with every text going through the escaping loop.
void escapeHTML(std::string& w, std::string_view s) {
  if (hasSpecial(s)) {
    escapeSpecials(w, s);
  } else {
    w.append(s);
  }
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
