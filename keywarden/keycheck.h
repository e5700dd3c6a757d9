// The comparison of the request's key with the secret.
#pragma once

#include <string_view>

namespace keywarden {

// True when `key` equals `secret` byte for byte. The time taken depends on the two lengths only,
// never on the bytes or on where they differ, so timing the answer tells nothing of the secret
// beyond its length.
bool equalConstantTime(std::string_view key, std::string_view secret) noexcept;

}  // namespace keywarden
