// Whole reads and complete writes on file descriptors, with plain system calls. Both report the
// system's reason for a failure, so that the program can turn it into a log line and status 1.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace pagewright {

// A byte buffer that grows without zero-filling what the next read overwrites anyway.
struct Input {
  std::unique_ptr<char, decltype(&std::free)> data{nullptr, &std::free};
  std::size_t size = 0;

  std::string_view view() const { return {data.get(), size}; }
  void release() {
    data.reset();
    size = 0;
  }
};

// Reads `fd` to its end into `in`. Returns 0, or the errno of the read that failed. Throws
// std::bad_alloc when the buffer cannot grow: a cut document must never pass for the whole one.
int readAll(int fd, Input& in);

// Writes all of `bytes` to `fd`, going on after short writes and interruptions, and waiting
// until a non-blocking descriptor takes more. Returns 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) noexcept;

}  // namespace pagewright
