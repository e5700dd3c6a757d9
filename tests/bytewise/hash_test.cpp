// The hash step spreads keys that differ in few bits over the whole table.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bytewise/hash.h"

namespace {

using bytewise::FibonacciHash;

// No slot of a table of 2^bits slots takes more than two of 2^bits keys: consecutive keys, and
// keys that differ only in their upper bytes (as the heads of names that share their first
// four or five bytes do), where the key's own top or low bits would crowd them into one slot.
TEST(BytewiseHash, SpreadsKeysThatDifferInFewBits) {
  constexpr unsigned kBits = 12;
  for (unsigned step : {0u, 32u, 40u}) {
    std::vector<int> load(std::size_t{1} << kBits);
    for (std::uint64_t i = 0; i < load.size(); ++i) {
      const std::size_t slot = FibonacciHash(i << step, 64 - kBits);
      ASSERT_LT(slot, load.size());
      EXPECT_LE(++load[slot], 2) << "step " << step << " key " << i;
    }
  }
}

TEST(BytewiseHash, KeepsTheTopBitsOfTheProduct) {
  EXPECT_EQ(FibonacciHash(1, 0), bytewise::kFibonacciMultiplier);
  EXPECT_EQ(FibonacciHash(1, 60), bytewise::kFibonacciMultiplier >> 60);
  EXPECT_EQ(FibonacciHash(0, 32), 0u);
}

}  // namespace
