// The output buffer's growth and the escaping writer.
#include "scourwell/output.h"

#include <algorithm>

#include "bytewise/anyof.h"

namespace scourwell {

using detail::kEscapeBlock;
using detail::kLongestEscape;

namespace {

// Room is made ahead of writing, so the buffer is filled (with zeros) only up to where writing
// has got to, at first this much.
constexpr std::size_t kFirstRoom = 4096;
// Escaping asks for room before it knows what it writes; the slack keeps that from regrowing a
// buffer sized exactly for the output.
constexpr std::size_t kSlack = 256;
// The most room filled ahead of what is written: a page whose reservation was made from a
// guess at its size does not touch a quarter more memory than it needs.
constexpr std::size_t kMostAhead = 256 * 1024;

// Whether a block holds a byte that is escaped. Text runs long between such bytes, so most
// blocks are copied whole: sanitising the HTML of 4.3 MB of documents takes 194.0 million
// instructions so, 222.5 million with every block escaped a byte at a time (callgrind).
bool blockHasEscape(const char* p) {
  return bytewise::BlockHasAnyOf<'&', '\'', '<', '>', '"', '\r'>(p);
}
static_assert(bytewise::kAnyOfBlock == kEscapeBlock);

}  // namespace

output::output(std::size_t sizeHint) {
  buf_.reserve(sizeHint + kSlack);
  buf_.resize(std::min(buf_.capacity(), kFirstRoom));
}

void output::grow(std::size_t n) {
  const std::size_t need = len_ + n;
  // Past the reservation, twice the room, so that growing stays linear; a bigger reservation
  // costs no memory until it is written.
  if (need > buf_.capacity()) buf_.reserve(std::max(need, 2 * buf_.capacity()));
  // Room is filled (with zeros) a quarter more at a time, never all that was reserved at once:
  // after the one move that a page a little longer than its HTML makes, filling the doubled
  // reservation would touch twice the page's memory beside the HTML and the old copy.
  const std::size_t ahead = std::min(buf_.size() / 4, kMostAhead);
  buf_.resize(std::min(buf_.capacity(), std::max(need, buf_.size() + ahead)));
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
