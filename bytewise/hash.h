// The hash step of the project's open-addressing tables: Fibonacci hashing. A key is multiplied
// by 2^64 divided by the golden ratio and the product's top bits pick the slot, so keys that
// differ only in a few bits (names of one length, hashes of similar labels) still spread over
// the whole table, and a table whose size is a power of two needs no division.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bytewise {

// 2^64 divided by the golden ratio, rounded to an odd number.
inline constexpr std::uint64_t kFibonacciMultiplier = 0x9E3779B97F4A7C15ull;

// The product of `key` and the multiplier without its low `shift` bits (shift < 64): for a
// table of 2^k slots, shift 64 - k gives the slot.
constexpr std::size_t FibonacciHash(std::uint64_t key, unsigned shift) {
  return static_cast<std::size_t>((key * kFibonacciMultiplier) >> shift);
}

}  // namespace bytewise
