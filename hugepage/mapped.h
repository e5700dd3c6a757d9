// Memory for large buffers on huge pages, the program's choice for the libraries' big buffers
// (memory.h). With transparent huge pages in `madvise` mode the kernel gives them only to ranges
// marked so, and a buffer written from end to end then takes one page fault per 2 MiB instead of
// one per 4 KiB.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "hugepage/mapping.h"
#include "hugepage/memory.h"

namespace hugepage {

// Room of a huge page or more is a mapping of its own, on a huge-page boundary and marked as
// wanting huge pages (MapAligned), that grows by having the kernel move its pages (mremap),
// never by copying: no moment holds an old and a new copy of the bytes. Less room comes from
// the heap, so that a small request makes no system call for its buffers. Which of the two holds
// a buffer is told by its room alone: a mapping is never trimmed below a huge page.
//
// The first room asked for is mapped just as large, in whole ordinary pages: a part short of a
// whole huge page at its end stays on ordinary pages, so that nothing is resident past what was
// asked for (a huge page is resident whole once touched). Room grown to is whole huge pages, and
// trimming gives back what the buffer did not fill.
class MappedMemory final : public Memory {
 public:
  void* Allocate(std::size_t& room) override {
    if (!mapped(room)) return Heap().Allocate(room);
    room = RoundUpToPages(room);
    return MapAligned(room);
  }

  void* Grow(void* p, std::size_t used, std::size_t had, std::size_t& room) override {
    if (!mapped(room)) return Heap().Grow(p, used, had, room);
    const std::size_t mapping = RoundUp(room);
    if (!mapped(had)) {
      char* grown = MapAligned(mapping);
      if (used > 0) std::memcpy(grown, p, used);  // less than a huge page from the heap
      Heap().Free(p, had);
      room = mapping;
      return grown;
    }
    void* grown = ::mremap(p, had, mapping, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) throw std::bad_alloc();
    // All of the grown mapping is marked, not only its new part: advice for a part would split
    // it in two, and mremap grows only a mapping that is one piece.
    ::madvise(grown, mapping, MADV_HUGEPAGE);
    room = mapping;
    return grown;
  }

  // The mapping shrinks to the pages that hold bytes: what was reserved past them goes back as
  // memory and as address space, which the rest of the request may want under a limit.
  std::size_t Trim(void* p, std::size_t used, std::size_t had) noexcept override {
    if (!mapped(had)) return had;
    const std::size_t kept = std::max(RoundUpToPages(used), kHugePage);
    if (kept >= had) return had;
    if (::mremap(p, had, kept, 0) != MAP_FAILED) return kept;
    ::madvise(static_cast<char*>(p) + kept, had - kept, MADV_DONTNEED);
    return had;
  }

  void Free(void* p, std::size_t room) noexcept override {
    if (p == nullptr) return;
    if (!mapped(room)) return Heap().Free(p, room);
    ::munmap(p, RoundUpToPages(room));
  }

 private:
  static bool mapped(std::size_t room) { return room >= kHugePage; }
};

// The one MappedMemory a program needs.
inline Memory& Mapped() {
  static MappedMemory mapped;
  return mapped;
}

}  // namespace hugepage
