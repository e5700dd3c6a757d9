// What every fuzz target defines: the libFuzzer entry point. The same sources build two ways:
// with libFuzzer's main (the fuzz preset) and with replay.cpp's main, which runs the checked-in
// corpus in the ordinary build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Reports a broken property and aborts, which both libFuzzer and the replay driver count as a
// failure of the input.
[[noreturn]] void fail(std::string_view what, std::string_view detail = {});

}  // namespace fuzz
