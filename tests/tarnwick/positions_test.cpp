// The position sets behind the scan memory answer as a binary search over the sorted members
// would, on short paragraphs (searched) and long ones (indexed), at every query position.
#include "tarnwick/positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tarnwick::detail {
namespace {

TEST(Positions, AnswersAsASortedSearchWould) {
  std::mt19937 rng(11);
  // Lengths 63, 64 and 65 fall just below, on and just above a 64-bit word.
  for (std::size_t length : {1u, 63u, 64u, 65u, 300u, 2047u, 2048u, 5000u, 70000u}) {
    // Density 0.0 leaves the set empty and 1.0 makes every position a member.
    for (double density : {0.0, 0.01, 0.5, 1.0}) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", density " << density);
      std::bernoulli_distribution member(density);
      std::vector<std::size_t> at;
      Positions set;
      for (std::size_t i = 0; i < length; ++i) {
        if (!member(rng)) continue;
        at.push_back(i);
        set.add(i);
      }
      set.index(length);
      ASSERT_EQ(set.size(), at.size());
      // Larger than any member or query below, so it can't pass for a real position.
      const std::size_t none = length + 7;
      for (std::size_t i = 0; i <= length + 1; ++i) {
        // With members {2, 5} and i = 5, lower points at 5 and upper at the end: below is 1, next
        // is 5 and lastUpTo is 1.
        const auto lower = std::lower_bound(at.begin(), at.end(), i);
        const auto upper = std::upper_bound(at.begin(), at.end(), i);
        ASSERT_EQ(set.below(i), static_cast<std::size_t>(lower - at.begin())) << i;
        ASSERT_EQ(set.next(i, none), lower == at.end() ? none : *lower) << i;
        // An index into the members, not a position; when none is at or before i, the member count
        // stands for "none".
        const std::size_t last =
            upper == at.begin() ? at.size() : static_cast<std::size_t>(upper - at.begin()) - 1;
        ASSERT_EQ(set.lastUpTo(i), last) << i;
      }
    }
  }
}

TEST(Positions, BitCountMatchesTheBits) {
  std::mt19937_64 rng(5);
  // No bit, all 64 bits, and the top bit alone.
  for (std::uint64_t x : {std::uint64_t{0}, ~std::uint64_t{0}, std::uint64_t{1} << 63}) {
    std::size_t n = 0;
    for (int b = 0; b < 64; ++b)
      n += (x >> b) & 1;
    EXPECT_EQ(countBits(x), n);
  }
  for (int k = 0; k < 1000; ++k) {
    const std::uint64_t x = rng();
    std::size_t n = 0;
    for (int b = 0; b < 64; ++b)
      n += (x >> b) & 1;
    ASSERT_EQ(countBits(x), n) << x;
  }
}

}  // namespace
}  // namespace tarnwick::detail
