// Memory for the tree's node blocks. Blocks grow with the nodes a document holds at once, up to
// two huge pages each, and a large one touched page by page costs the kernel a fault per 4 KB:
// blocks of at least a huge page come straight from the kernel, aligned to it and marked as
// wanting huge pages, one fault where there were 512. Smaller blocks use operator new.
#pragma once

#include <cstddef>
#include <new>

namespace tarnwick::detail {

// The size below which a block is not worth a mapping of its own.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* AllocatePages(std::size_t bytes);
void FreePages(void* p, std::size_t bytes);

// A standard allocator over AllocatePages, for the node blocks' vectors.
template <class T>
struct PageAllocator {
  using value_type = T;
  PageAllocator() = default;
  template <class U>
  PageAllocator(const PageAllocator<U>&) {}  // NOLINT(google-explicit-constructor)

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocatePages(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) { FreePages(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const PageAllocator<U>&) const {
    return true;
  }
};

}  // namespace tarnwick::detail
