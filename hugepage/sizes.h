// The sizes of the kernel's pages, ordinary and huge, and rounding up to them.
#pragma once

#include <cstddef>

namespace hugepage {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;
inline constexpr std::size_t kPage = 4096;

// Rounds `bytes` up to whole huge pages.
constexpr std::size_t RoundUp(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// Rounds `bytes` up to whole ordinary pages.
constexpr std::size_t RoundUpToPages(std::size_t bytes) {
  return (bytes + kPage - 1) & ~(kPage - 1);
}

}  // namespace hugepage
