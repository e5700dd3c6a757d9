// The buffer box on the heap and on huge-page memory: every byte kept as it grows across from
// the heap into a mapping and from one mapping to a larger one, the mapping on a huge-page
// boundary and marked whole (read back from the kernel's own account of the process's
// mappings), trimming down to the pages that hold bytes, and a reader's use of it: appending
// and dropping what was read from the front.
#include "hugepage/buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "hugepage/mapped.h"

namespace {

using hugepage::kHugePage;

// How many bytes from `begin` on are one mapping marked as wanting huge pages, from
// /proc/self/smaps; 0 when `begin` starts no such mapping.
std::uintptr_t advisedFrom(std::uintptr_t begin) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  unsigned long from = 0, to = 0;
  while (std::getline(smaps, line)) {
    unsigned long f = 0, t = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &f, &t) == 2) {
      from = f;
      to = t;
    } else if (line.rfind("VmFlags:", 0) == 0 && from == begin) {
      return line.find(" hg") != std::string::npos ? to - from : 0;
    }
  }
  return 0;
}

// Writes `n` bytes to `b` that tell their place, as a reader would.
void put(hugepage::Buffer& b, std::size_t n) {
  for (; n > 0; --n) {
    *b.end() = static_cast<char>(b.size() * 7 % 251);
    b.appended(1);
  }
}

void fill(hugepage::Buffer& b) {
  put(b, b.capacity() - b.size());
}

bool holdsItsBytes(const hugepage::Buffer& b) {
  const std::string_view v = b.view();
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != static_cast<char>(i * 7 % 251)) return false;
  }
  return true;
}

TEST(Buffer, GrowsKeepingEveryByte) {
  for (hugepage::Memory* memory : {&hugepage::Heap(), &hugepage::Mapped()}) {
    hugepage::Buffer b(*memory);
    b.reserve(1000);
    while (b.capacity() < 3 * kHugePage) {
      fill(b);
      b.grow();
    }
    fill(b);
    EXPECT_TRUE(holdsItsBytes(b));
    b.trim();
    EXPECT_TRUE(holdsItsBytes(b));
  }
}

TEST(MappedMemory, PlacesLargeRoomOnAHugePageBoundaryMarkedWhole) {
  hugepage::Buffer b(hugepage::Mapped());
  b.reserve(kHugePage + 5000);  // asked for first: just that, in whole pages
  const auto at = [&b] { return reinterpret_cast<std::uintptr_t>(b.data()); };
  EXPECT_EQ(at() % kHugePage, 0u);
  EXPECT_EQ(b.capacity(), kHugePage + 8192);
  EXPECT_EQ(advisedFrom(at()), b.capacity());
  fill(b);
  b.grow();  // grown: whole huge pages, still one marked mapping
  EXPECT_EQ(b.capacity() % kHugePage, 0u);
  EXPECT_EQ(advisedFrom(at()), b.capacity());
  put(b, 100);
  b.trim();  // down to the pages that hold bytes
  EXPECT_EQ(b.capacity(), kHugePage + 12288);
  EXPECT_TRUE(holdsItsBytes(b));
}

// A mapping that holds less than a huge page stays a huge page: its room alone tells the memory
// that it is a mapping.
TEST(MappedMemory, TrimsAMappingNoLowerThanAHugePage) {
  hugepage::Buffer b(hugepage::Mapped());
  b.reserve(64 * 1024);  // on the heap
  fill(b);
  b.reserve(3 * kHugePage);  // into a mapping
  b.trim();
  EXPECT_EQ(b.capacity(), kHugePage);
  EXPECT_TRUE(holdsItsBytes(b));
}

// A reader appends what comes and drops from the front what it has read, keeping the rest: a
// few bytes dropped as the bytes grow from the heap into a mapping and on, then all but a few.
TEST(Buffer, AppendsAndDropsFromTheFront) {
  for (hugepage::Memory* memory : {&hugepage::Heap(), &hugepage::Mapped()}) {
    hugepage::Buffer b(*memory);
    std::string want;
    b.append("");
    EXPECT_EQ(b.size(), 0u);
    for (std::size_t round = 0; want.size() < 3 * kHugePage; ++round) {
      std::string piece(40000 + round, ' ');
      for (std::size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<char>('a' + (round + i) % 26);
      b.append(piece);
      want += piece;
      b.dropFront(round % 2 * 5);
      want.erase(0, round % 2 * 5);
      ASSERT_EQ(b.view(), want) << "round " << round;
    }
    b.dropFront(b.size() - 7);
    b.append("xyz");
    EXPECT_EQ(b.view(), want.substr(want.size() - 7) + "xyz");
    b.dropFront(b.size());
    EXPECT_EQ(b.size(), 0u);
  }
}

}  // namespace
