// Large blocks as private anonymous mappings aligned to a huge page.
#include "tarnwick/pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace tarnwick::detail {

namespace {

std::size_t roundUp(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

bool isLarge(std::size_t bytes) {
  return bytes >= kHugePage;
}

}  // namespace

void* AllocatePages(std::size_t bytes) {
  if (!isLarge(bytes)) return ::operator new(bytes);
  const std::size_t size = roundUp(bytes);
  // Map one huge page more than needed, then give back the unaligned ends.
  void* raw =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  const std::size_t head = aligned - start;
  const std::size_t tail = kHugePage - head;
  if (head > 0) ::munmap(raw, head);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* p = reinterpret_cast<void*>(aligned);
  // Only advice: where the kernel has no huge pages to give, ordinary ones serve.
  ::madvise(p, size, MADV_HUGEPAGE);
  return p;
}

void FreePages(void* p, std::size_t bytes) {
  if (p == nullptr) return;
  if (!isLarge(bytes)) {
    ::operator delete(p);
    return;
  }
  ::munmap(p, roundUp(bytes));
}

}  // namespace tarnwick::detail
