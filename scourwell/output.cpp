// The output buffer's growth and the escaping writer.
#include "scourwell/output.h"

#include <algorithm>

#include "bytewise/anyof.h"
#include "hugepage/advise.h"

namespace scourwell {

using detail::kEscapeBlock;
using detail::kLongestEscape;

namespace {

// Room is made ahead of writing, so the buffer is filled (with zeros) only up to where writing
// has got to, at first this much.
constexpr std::size_t kFirstRoom = 4096;
// The most room filled ahead of writing at once: small against a huge page, so that filling
// seldom reaches into one that writing has not, and large enough that a 50 MB page takes only
// some 800 fills.
constexpr std::size_t kLongestFill = 64 * 1024;
// Escaping asks for room before it knows what it writes; the slack keeps that from regrowing a
// buffer sized exactly for the output.
constexpr std::size_t kSlack = 256;

// The first reservation is for twice the size hint. A sanitised page mostly comes out longer
// than its HTML: 5 % on 10 MB of real documents (an apostrophe becomes five bytes), 83 % on a
// paragraph of links (each gets a rel attribute). Growing past the reservation copies the page
// and holds both copies beside the HTML; room that is never written costs no memory.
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
static_assert(bytewise::kAnyOfBlock == kEscapeBlock);

}  // namespace

output::output(std::size_t sizeHint) {
  reserve((sizeHint < kDoubledFrom ? sizeHint : kFirstReservation * sizeHint) + kSlack);
  buf_.resize(std::min(buf_.capacity(), kFirstRoom));
}

// A large buffer is marked for huge pages before anything is written to it, the copy of what
// was written included: std::string's own reserve would copy first and leave the copy on
// ordinary pages, a fault for each 4 KiB of it.
void output::reserve(std::size_t bytes) {
  std::string next;
  next.reserve(hugepage::BlockSize(bytes));
  hugepage::AdviseBlock(next.data(), next.capacity());
  next.append(buf_.data(), len_);
  buf_ = std::move(next);
}

void output::grow(std::size_t n) {
  const std::size_t need = len_ + n;
  // Past the reservation, twice the room, so that growing stays linear; a bigger reservation
  // costs no memory until it is written.
  if (need > buf_.capacity()) reserve(std::max(need, 2 * buf_.capacity()));
  // Room is filled (with zeros) a quarter more at a time, and at most kLongestFill more, never
  // all that was reserved at once: what is filled is resident, and the reservation is made
  // larger than the page is likely to be. A quarter of a 40 MB page filled ahead raised the
  // peak by 8 MB.
  const std::size_t step = std::min(buf_.size() / 4, kLongestFill);
  buf_.resize(std::min(buf_.capacity(), std::max(need, buf_.size() + step)));
}

std::string output::take() {
  buf_.resize(len_);
  len_ = 0;
  return std::move(buf_);
}

void output::escapedBlocks(std::string_view s) {
  const char* in = s.data();
  std::size_t left = s.size();
  // A block at a time, so that a long text never asks for room for five times its size.
  while (left > 0) {
    const std::size_t n = std::min(left, kEscapeBlock);
    char* w = room(n * kLongestEscape + 3);
    if (n == kEscapeBlock && !blockHasEscape(in)) {
      std::memcpy(w, in, kEscapeBlock);
      w += kEscapeBlock;
    } else {
      w = detail::putEscaped(w, in, n);
    }
    wrote(w);
    in += n;
    left -= n;
  }
}

}  // namespace scourwell
