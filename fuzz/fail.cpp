// The failure report shared by the targets.
#include <cstdio>
#include <cstdlib>

#include "fuzz/target.h"

namespace fuzz {

void fail(std::string_view what, std::string_view detail) {
  // A long detail is cut: the input that caused it is saved by the fuzzer anyway.
  constexpr std::size_t kShown = 300;
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    const std::size_t n = detail.size() < kShown ? detail.size() : kShown;
    std::fprintf(stderr, "  at: %.*s%s\n", static_cast<int>(n), detail.data(),
                 n < detail.size() ? "..." : "");
  }
  std::abort();
}

}  // namespace fuzz
