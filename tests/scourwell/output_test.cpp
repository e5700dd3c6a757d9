// The pass's output buffer: copies of every short length, escaping across the blocks the
// escaper reads, checked against a plain byte-by-byte escaping, and growth past its room.
#include "scourwell/output.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "hugepage/mapped.h"

namespace scourwell {
namespace {

std::string escapedByteByByte(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

TEST(Output, RawCopiesEveryLength) {
  output out(0, hugepage::Heap());
  std::string want;
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string piece;
    for (std::size_t i = 0; i < n; ++i)
      piece += static_cast<char>('a' + (n + i) % 26);
    out.raw(piece);
    want += piece;
  }
  EXPECT_EQ(out.take().view(), want);
}

// Every length up to a few blocks, with one byte to escape at every place in it and next to
// a byte that stays, alone and with a second one after it. Each text fills a heap buffer of its
// own length, so that a read past its end (or before its start) shows under the address
// sanitiser.
TEST(Output, EscapesAcrossBlocks) {
  for (const char special : std::string("&'<>\"\r")) {
    for (std::size_t n = 1; n <= 100; ++n) {
      for (std::size_t at = 0; at < n; ++at) {
        for (const std::size_t second : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
          std::vector<char> buf(n, '\xC3');
          buf[at] = special;
          if (second != 0 && at + second < n) buf[at + second] = '&';
          const std::string_view s(buf.data(), n);
          output out(0, hugepage::Heap());
          out.escaped(s);
          ASSERT_EQ(out.take().view(), escapedByteByByte(s))
              << "length " << n << ", escape at " << at << " and " << at + second;
        }
      }
    }
  }
}

// Pages longer than the room first made, small and large, on the heap and on huge pages: each
// move to a larger buffer, from the heap to a mapping and from a mapping to a larger one
// included, keeps every byte written before it.
TEST(Output, GrowsPastItsRoomKeepingEveryByte) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  for (hugepage::Memory* memory : {&hugepage::Heap(), &hugepage::Mapped()})
    for (const std::size_t hint : {std::size_t{0}, std::size_t{20000}, 3 * kMiB}) {
      output out(hint, *memory);
      std::string want;
      for (std::size_t i = 0; want.size() < 2 * hint + 5 * kMiB; ++i) {
        const std::string piece(1 + i % 300, static_cast<char>(i % 2 ? 'a' + i % 26 : '\''));
        if (i % 3 == 0) {
          out.raw(piece);
          want += piece;
        } else {
          out.escaped(piece);
          want += escapedByteByByte(piece);
        }
      }
      ASSERT_TRUE(out.take().view() == want) << "hint " << hint;
    }
}

}  // namespace
}  // namespace scourwell
