// Whether a block of sixteen bytes holds any of a few given bytes: the test behind the escaping
// writers, which copy text as it is until a byte they rewrite. Text runs long between such
// bytes, so a block is tested as one vector of bytes compared with each of them at once (a GCC
// and Clang vector type, which every target they build for supports, with vector instructions
// where it has them), and only a block that holds one is looked at byte by byte. What that
// buys is measured where it is used (scourwell/output.cpp).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace bytewise {

// Blocks of 16, 8 and 4 bytes. The widths are spelled out at namespace scope: GCC 12 drops a
// vector_size whose width is a template parameter without a word, leaving a single byte.
using Block16 = unsigned char __attribute__((vector_size(16)));
using Block8 = unsigned char __attribute__((vector_size(8)));
using Block4 = unsigned char __attribute__((vector_size(4)));

// The bytes BlockHasAnyOf reads.
inline constexpr std::size_t kAnyOfBlock = sizeof(Block16);

// Whether any of the sizeof(Block) bytes from `block` on is one of `Bytes`. A writer whose
// texts are often short tests what is left of them in the smaller blocks.
template <class Block, unsigned char... Bytes>
inline bool AnyOfInBlock(const char* block) {
  static_assert(sizeof(Block) == 16 || sizeof(Block) == 8 || sizeof(Block) == 4);
  static_assert(sizeof...(Bytes) > 0);
  Block v;
  std::memcpy(&v, block, sizeof v);
  const Block hit = ((v == Bytes) | ...);
  // A byte of the result is all ones where one of the bytes was; read it as the widest words.
  using Word = std::conditional_t<sizeof(Block) >= 8, std::uint64_t, std::uint32_t>;
  Word words[sizeof(Block) / sizeof(Word)];
  std::memcpy(words, &hit, sizeof hit);
  Word any = 0;
  for (const Word word : words)
    any |= word;
  return any != 0;
}

// The offset of the first of the kAnyOfBlock bytes from `block` on that is one of `Bytes`, or
// kAnyOfBlock when none is: read off the compare's result, without a look at each byte.
template <unsigned char... Bytes>
inline std::size_t FirstOfInBlock(const char* block) {
  static_assert(sizeof...(Bytes) > 0);
  Block16 v;
  std::memcpy(&v, block, sizeof v);
  const Block16 hit = ((v == Bytes) | ...);
  std::uint64_t words[2];
  std::memcpy(words, &hit, sizeof hit);
  if constexpr (std::endian::native == std::endian::little) {
    if (words[0] != 0) return static_cast<std::size_t>(std::countr_zero(words[0])) / 8;
    if (words[1] != 0) return 8 + static_cast<std::size_t>(std::countr_zero(words[1])) / 8;
    return kAnyOfBlock;
  } else {
    if ((words[0] | words[1]) == 0) return kAnyOfBlock;
    std::size_t i = 0;
    while (hit[i] == 0)
      ++i;
    return i;
  }
}

// Whether any of the kAnyOfBlock bytes from `block` on is one of `Bytes`.
template <unsigned char... Bytes>
inline bool BlockHasAnyOf(const char* block) {
  return AnyOfInBlock<Block16, Bytes...>(block);
}

}  // namespace bytewise
