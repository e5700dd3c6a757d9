// The output buffer's growth and the escaping writer.
#include "scourwell/output.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "bytewise/anyof.h"

namespace scourwell {

using detail::kEscapeBlock;
using detail::kLongestEscape;

namespace {

// Escaping asks for room before it knows what it writes; the slack keeps that from regrowing a
// buffer sized exactly for the output.
constexpr std::size_t kSlack = 256;

// The first reservation is for twice the size hint. A sanitised page mostly comes out longer
// than its HTML: 5 % on 10 MB of real documents (an apostrophe becomes five bytes), 83 % on a
// paragraph of links (each gets a rel attribute). Growing past the reservation copies a page on
// the heap and holds both copies beside the HTML; room that is never written costs no memory.
constexpr std::size_t kFirstReservation = 2;
// A small page gets room for its hint only: one copy of it costs less than the page fault that
// twice the room can take, as the heap grows into a page that it otherwise never touches.
constexpr std::size_t kDoubledFrom = 16 * 1024;

// Whether a block holds a byte that is escaped. Text runs long between such bytes, so most
// blocks are copied whole: sanitising the HTML of 4.3 MB of documents takes 194.0 million
// instructions so, 222.5 million with every block escaped a byte at a time (callgrind).
bool blockHasEscape(const char* p) {
  return bytewise::BlockHasAnyOf<'&', '\'', '<', '>', '"', '\r'>(p);
}
// The offset of the block's first byte that is escaped, or kEscapeBlock.
std::size_t firstEscapeInBlock(const char* p) {
  return bytewise::FirstOfInBlock<'&', '\'', '<', '>', '"', '\r'>(p);
}
static_assert(bytewise::kAnyOfBlock == kEscapeBlock);

}  // namespace

output::output(std::size_t sizeHint, hugepage::Memory& memory) : buf_(memory) {
  buf_.reserve((sizeHint < kDoubledFrom ? sizeHint : kFirstReservation * sizeHint) + kSlack);
}

// Past the reservation, by the buffers' one growth rule; the memory grows a large buffer
// without a copy where it can. Seldom called, so kept out of the writing loops that call room:
// in line in escapedBlocks it cost a 5 KB page some 1,200 instructions more (callgrind).
[[gnu::noinline]] void output::grow(std::size_t n) {
  buf_.reserve(std::max(buf_.size() + n, hugepage::GrownRoom(buf_.capacity())));
}

hugepage::Buffer output::take() {
  return std::move(buf_);
}

// Called for texts of a block or more. A block with an escape is copied whole up to its first
// escape, which the compare finds, and escaped a byte at a time from there; the bytes short of
// a last whole block are copied as they are when the block that ends with them, overlapping the
// one before, holds no escape. On 10 MB of documents the whole program takes 926.6 million
// instructions so, 929.6 million with every such block and every such end escaped a byte at a
// time (callgrind).
void output::escapedBlocks(std::string_view s) {
  const char* in = s.data();
  std::size_t left = s.size();
  // A block at a time, so that a long text never asks for room for five times its size.
  for (; left >= kEscapeBlock; in += kEscapeBlock, left -= kEscapeBlock) {
    // The block is copied whole before its escapes are written over it.
    char* w = room(kEscapeBlock * kLongestEscape + 3);
    std::memcpy(w, in, kEscapeBlock);
    const std::size_t k = firstEscapeInBlock(in);
    if (k == kEscapeBlock) {
      w += kEscapeBlock;
    } else {
      w = detail::putEscaped(w + k, in + k, kEscapeBlock - k);
    }
    wrote(w);
  }
  if (left == 0) return;
  if (!blockHasEscape(in + left - kEscapeBlock)) {
    wrote(put(room(left), std::string_view(in, left)));
  } else {
    wrote(detail::putEscaped(room(left * kLongestEscape + 3), in, left));
  }
}

}  // namespace scourwell
