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
// marked as wanting huge pages. Whole huge pages are asked for, which the kernel places on a
// huge-page boundary itself where it can, and the part past `bytes` is given back; where it has
// not, a mapping longer by a huge page less a page is asked for instead and its unaligned ends
// are given back. Either way a request's address space, which a limit (ulimit -v) counts, holds
// less than a huge page more than `bytes` even for a moment. Marking all of it keeps it one
// mapping, which mremap can grow; a part short of a whole huge page at its end stays on ordinary
// pages. Throws std::bad_alloc when there is no memory. Give it back with munmap.
inline char* MapAligned(std::size_t bytes) {
  constexpr int kProtection = PROT_READ | PROT_WRITE;
  constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS;
  std::size_t length = RoundUp(bytes);
  void* raw = ::mmap(nullptr, length, kProtection, kFlags, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  if ((reinterpret_cast<std::uintptr_t>(raw) & (kHugePage - 1)) != 0) {
    ::munmap(raw, length);
    length = bytes + kHugePage - kPage;
    raw = ::mmap(nullptr, length, kProtection, kFlags, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
  }
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  if (aligned > start) ::munmap(raw, aligned - start);
  if (start + length > aligned + bytes) {
    ::munmap(reinterpret_cast<void*>(aligned + bytes), start + length - (aligned + bytes));
  }
  char* p = reinterpret_cast<char*>(aligned);
  // Only advice: where the kernel has no huge pages to give, ordinary ones serve.
  ::madvise(p, bytes, MADV_HUGEPAGE);
  return p;
}

}  // namespace hugepage
