// Private anonymous mappings that start on a huge-page boundary. The kernel makes huge only the
// whole, aligned huge pages of a mapping, so a large buffer that is to be on huge pages from its
// first byte needs a mapping of its own placed so.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "hugepage/sizes.h"

namespace hugepage {

// A mapping of `bytes` (whole ordinary pages) that starts on a huge-page boundary, all of it
// marked as wanting huge pages: one huge page more is mapped and the unaligned ends are given
// back. Marking all of it keeps it one mapping, which mremap can grow; a part short of a whole
// huge page at its end stays on ordinary pages. Throws std::bad_alloc when there is no memory.
// Give it back with munmap.
inline char* MapAligned(std::size_t bytes) {
  void* raw = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  if (aligned > start) ::munmap(raw, aligned - start);
  ::munmap(reinterpret_cast<void*>(aligned + bytes), start + kHugePage - aligned);
  char* p = reinterpret_cast<char*>(aligned);
  // Only advice: where the kernel has no huge pages to give, ordinary ones serve.
  ::madvise(p, bytes, MADV_HUGEPAGE);
  return p;
}

}  // namespace hugepage
