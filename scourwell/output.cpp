// The output buffer's growth and the escaping writer.
#include "scourwell/output.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// Text runs long between the bytes to escape, so it is tested a block at a time, as one vector
// of bytes compared with each of the six at once (a GCC and Clang vector type, which every
// target they build for supports, with vector instructions where it has them).
using bytes16 = unsigned char __attribute__((vector_size(16)));
static_assert(sizeof(bytes16) == kEscapeBlock);

bool blockHasEscape(const char* p) {
  bytes16 v;
  std::memcpy(&v, p, sizeof v);
  const auto hit = (v == '&') | (v == '\'') | (v == '<') | (v == '>') | (v == '"') | (v == '\r');
  std::uint64_t halves[2];
  std::memcpy(halves, &hit, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

}  // namespace

output::output(std::size_t sizeHint) {
  buf_.reserve(sizeHint + kSlack);
  buf_.resize(std::min(buf_.capacity(), kFirstRoom));
}

void output::grow(std::size_t n) {
  std::size_t size = std::max(len_ + n, 2 * buf_.size());
  // Fill what was reserved before reallocating.
  if (len_ + n <= buf_.capacity()) size = std::min(size, buf_.capacity());
  buf_.resize(size);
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
