// Whether a block of sixteen bytes holds any of a few given bytes: the test behind the escaping
// writers, which copy text as it is until a byte they rewrite. Text runs long between such
// bytes, so a block is tested as one vector of bytes compared with each of them at once (a GCC
// and Clang vector type, which every target they build for supports, with vector instructions
// where it has them), and only a block that holds one is looked at byte by byte. What that
// buys is measured where it is used (scourwell/output.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bytewise {

// The bytes BlockHasAnyOf reads.
inline constexpr std::size_t kAnyOfBlock = 16;

// Whether any of the kAnyOfBlock bytes from `block` on is one of `Bytes`.
template <unsigned char... Bytes>
inline bool BlockHasAnyOf(const char* block) {
  using bytes16 = unsigned char __attribute__((vector_size(kAnyOfBlock)));
  static_assert(sizeof(bytes16) == kAnyOfBlock && sizeof...(Bytes) > 0);
  bytes16 v;
  std::memcpy(&v, block, sizeof v);
  const auto hit = ((v == Bytes) | ...);
  std::uint64_t halves[2];
  std::memcpy(halves, &hit, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

}  // namespace bytewise
