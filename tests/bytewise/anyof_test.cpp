// The sixteen-byte test against a plain search, for every byte at every place of the block.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bytewise/anyof.h"

namespace {

using bytewise::BlockHasAnyOf;
using bytewise::kAnyOfBlock;

TEST(BytewiseAnyOf, FindsEachByteOfItsSetAtEveryPlace) {
  // One byte from 0x80 up in the set, so that the comparison must not sign-extend.
  constexpr std::string_view kSet = "&<\r\xE9";
  // One byte more than a block, read from the second, so that the load is unaligned.
  std::string buf(kAnyOfBlock + 1, 'x');
  for (std::size_t at = 0; at < kAnyOfBlock; ++at) {
    for (int b = 0; b < 256; ++b) {
      buf.assign(kAnyOfBlock + 1, 'x');
      buf[1 + at] = static_cast<char>(b);
      const bool want = kSet.find(static_cast<char>(b)) != std::string_view::npos;
      EXPECT_EQ((BlockHasAnyOf<'&', '<', '\r', 0xE9>(buf.data() + 1)), want) << at << " " << b;
    }
  }
}

TEST(BytewiseAnyOf, ReadsNoByteOutsideTheBlock) {
  std::string buf = "<" + std::string(kAnyOfBlock, 'x') + "<";
  EXPECT_FALSE(BlockHasAnyOf<'<'>(buf.data() + 1));
  EXPECT_TRUE(BlockHasAnyOf<'<'>(buf.data()));
}

}  // namespace
