// The huge-page advice: which ranges of a mapping it marks, read back from the kernel's own
// account of the process's mappings, and the block sizes it asks the allocator for.
#include "hugepage/advise.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using hugepage::kHugePage;
using hugepage::kPage;

struct Range {
  std::uintptr_t begin, end;
  bool operator==(const Range&) const = default;
};

// The parts of [begin, end) that are marked as wanting huge pages, from /proc/self/smaps.
std::vector<Range> advisedWithin(std::uintptr_t begin, std::uintptr_t end) {
  std::vector<Range> found;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  Range vma{0, 0};
  while (std::getline(smaps, line)) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
      vma = {from, to};
    } else if (line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos) {
      const Range r{std::max(vma.begin, begin), std::min(vma.end, end)};
      if (r.begin < r.end) found.push_back(r);
    }
  }
  return found;
}

// A mapping of four huge pages on a huge-page boundary, given back at the end of the test.
struct Aligned {
  std::uintptr_t base = 0;
  void* raw = nullptr;
  Aligned() {
    raw =
        ::mmap(nullptr, 5 * kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(raw, MAP_FAILED);
    base = (reinterpret_cast<std::uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1);
  }
  ~Aligned() { ::munmap(raw, 5 * kHugePage); }
  void* at(std::size_t offset) const { return reinterpret_cast<void*>(base + offset); }
};

TEST(Advise, MarksOnlyTheWholeHugePagesInside) {
  struct Case {
    const char* name;
    std::size_t offset, bytes;
    std::size_t from, to;  // the range marked, as offsets; from == to: none
  } cases[] = {
      {"aligned, two huge pages", 0, 2 * kHugePage, 0, 2 * kHugePage},
      {"a byte short of one", 0, kHugePage - 1, 0, 0},
      {"from a page in, three long", kPage, 3 * kHugePage, kHugePage, 3 * kHugePage},
      {"one and a half, unaligned", kHugePage / 2, kHugePage + kHugePage / 2, kHugePage,
       2 * kHugePage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Aligned m;
    hugepage::Advise(m.at(c.offset), c.bytes);
    std::vector<Range> want;
    if (c.from < c.to) want.push_back({m.base + c.from, m.base + c.to});
    EXPECT_EQ(advisedWithin(m.base, m.base + 4 * kHugePage), want);
  }
}

// A block a few bytes into its mapping has the allocator's header before it: its first and
// last huge pages are marked when the block reaches within a page of their ends, not when it
// starts or stops further away, where the bytes beside it may be another block's.
TEST(AdviseBlock, RoundsOutwardOnlyWithinAPage) {
  struct Case {
    const char* name;
    std::size_t offset, bytes;
    std::size_t from, to;
  } cases[] = {
      {"a header's length in, a page short of the end", 16, 3 * kHugePage - kPage, 0,
       3 * kHugePage},
      {"a header's length in, ending a huge page early", 16, 2 * kHugePage, 0, 2 * kHugePage},
      {"two pages in", 2 * kPage, 3 * kHugePage - 2 * kPage, kHugePage, 3 * kHugePage},
      {"less than a huge page", 16, kHugePage - kPage, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Aligned m;
    hugepage::AdviseBlock(m.at(c.offset), c.bytes);
    std::vector<Range> want;
    if (c.from < c.to) want.push_back({m.base + c.from, m.base + c.to});
    EXPECT_EQ(advisedWithin(m.base, m.base + 4 * kHugePage), want);
  }
}

TEST(BlockSize, FillsWholeHugePagesLessAPage) {
  EXPECT_EQ(hugepage::BlockSize(5000), 5000u);  // small blocks as asked
  EXPECT_EQ(hugepage::BlockSize(kHugePage - 1), kHugePage - 1);
  for (const std::size_t bytes : {kHugePage, 5 * kHugePage - kPage, 5 * kHugePage - kPage + 1}) {
    const std::size_t got = hugepage::BlockSize(bytes);
    EXPECT_GE(got, bytes);
    EXPECT_EQ((got + kPage) % kHugePage, 0u) << bytes;
    EXPECT_LT(got - bytes, kHugePage) << bytes;
  }
}

}  // namespace
