// Large blocks as private anonymous mappings aligned to a huge page.
#include "tarnwick/pages.h"

#include <sys/mman.h>

#include "hugepage/advise.h"
#include "hugepage/mapping.h"

namespace tarnwick::detail {

static_assert(kHugePage == hugepage::kHugePage);

namespace {

bool isLarge(std::size_t bytes) {
  return bytes >= kHugePage;
}

}  // namespace

void* AllocatePages(std::size_t bytes) {
  if (!isLarge(bytes)) return ::operator new(bytes);
  return hugepage::MapAligned(hugepage::RoundUp(bytes));
}

void FreePages(void* p, std::size_t bytes) {
  if (p == nullptr) return;
  if (!isLarge(bytes)) {
    ::operator delete(p);
    return;
  }
  ::munmap(p, hugepage::RoundUp(bytes));
}

}  // namespace tarnwick::detail
