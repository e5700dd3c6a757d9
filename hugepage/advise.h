// Advice that a large buffer wants huge pages. With transparent huge pages in `madvise` mode the
// kernel gives them only to ranges marked so, and a buffer written from end to end then takes one
// page fault per 2 MiB instead of one per 4 KiB. A huge page is resident whole once touched, so a
// buffer so marked holds up to one huge page more than it has written.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

#include "hugepage/sizes.h"

namespace hugepage {

// madvise's request to make a range huge pages at once (Linux 6.1); older kernels refuse it.
#ifdef MADV_COLLAPSE
inline constexpr int kCollapse = MADV_COLLAPSE;
#else
inline constexpr int kCollapse = 25;
#endif

// The room to ask the allocator for when at least `bytes` are wanted. The allocator serves a
// block of a huge page or more from a mapping of its own, a few bytes of header longer than the
// block, and the kernel puts a mapping of whole huge pages on a huge-page boundary: asking for a
// page less than whole huge pages makes that mapping whole huge pages, all of which AdviseBlock
// can then mark. Smaller blocks are asked for as they are.
constexpr std::size_t BlockSize(std::size_t bytes) {
  return bytes < kHugePage ? bytes : RoundUp(bytes + kPage) - kPage;
}

// Marks the whole huge pages inside the `bytes` at `p` as wanting huge pages; a range too small
// to hold one aligned huge page is left alone, without a system call. Only advice: where the
// kernel has no huge pages to give, or they are off, ordinary pages serve.
inline void Advise(void* p, std::size_t bytes) noexcept {
  if (bytes < kHugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  const std::uintptr_t end = (start + bytes) & ~std::uintptr_t{kHugePage - 1};
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

// Advise for a block of BlockSize bytes from the allocator: an end less than a page away from a
// huge-page boundary has only the allocator's header or slack between it and that boundary,
// inside the block's own mapping, so the huge page across it is marked too.
inline void AdviseBlock(void* p, std::size_t bytes) noexcept {
  if (bytes < kHugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t into = start & (kHugePage - 1);
  const std::uintptr_t first = into < kPage ? start - into : start;
  const std::uintptr_t end = start + bytes;
  const std::uintptr_t shortOf = (kHugePage - (end & (kHugePage - 1))) & (kHugePage - 1);
  const std::uintptr_t last = shortOf < kPage ? end + shortOf : end;
  Advise(reinterpret_cast<void*>(first), last - first);
  // The allocator wrote its header before the advice, which put the first huge page on
  // ordinary pages, each written one faulting in on its own: have that one made huge now.
  if (first < start) ::madvise(reinterpret_cast<void*>(first), kHugePage, kCollapse);
}

}  // namespace hugepage
