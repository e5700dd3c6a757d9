// A comparison without an early exit.
#include "keywarden/keycheck.h"

#include <cstddef>

namespace keywarden {

bool equalConstantTime(std::string_view key, std::string_view secret) noexcept {
  unsigned diff = key.size() == secret.size() ? 0U : 1U;
  // Every byte of the secret is visited; a key that is too short reads as zeros past its end.
  for (std::size_t i = 0; i < secret.size(); ++i) {
    const unsigned k = i < key.size() ? static_cast<unsigned char>(key[i]) : 0U;
    diff |= k ^ static_cast<unsigned char>(secret[i]);
    // An empty barrier on the accumulator: the compiler may not prove the rest of the loop
    // useless once a difference is seen, so it cannot turn the loop into an early exit.
    __asm__ volatile("" : "+r"(diff));
  }
  return diff == 0;
}

}  // namespace keywarden
