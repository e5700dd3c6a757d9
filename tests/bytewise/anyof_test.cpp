// The block tests against a plain search, for every byte at every place of a block of each width.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bytewise/anyof.h"

namespace {

using bytewise::AnyOfInBlock;
using bytewise::BlockHasAnyOf;
using bytewise::kAnyOfBlock;

// Every byte at every place of a block of `Block`'s width, and nothing read past it.
template <class Block>
void expectExactOverBlock() {
  constexpr std::size_t width = sizeof(Block);
  std::string buf(width + 2, 'x');
  for (std::size_t at = 0; at < width; ++at) {
    for (int b = 0; b < 256; ++b) {
      buf.assign(width + 2, 'x');
      buf[1 + at] = static_cast<char>(b);
      const bool want = b == '"' || b == 0xFF;
      EXPECT_EQ((AnyOfInBlock<Block, '"', 0xFF>(buf.data() + 1)), want) << width << " " << at;
    }
  }
  buf.assign(width + 2, 'x');
  buf.front() = buf.back() = '"';
  EXPECT_FALSE((AnyOfInBlock<Block, '"'>(buf.data() + 1))) << width;
}

// A vector width that the compiler dropped would leave a test of the first byte alone.
TEST(BytewiseAnyOf, EveryWidthTestsItsWholeBlock) {
  expectExactOverBlock<bytewise::Block16>();
  expectExactOverBlock<bytewise::Block8>();
  expectExactOverBlock<bytewise::Block4>();
}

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
