// Whole-stream and whole-file reading and complete writes on file descriptors, with plain system
// calls: the program stays free of stream objects and their start-up cost.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keywarden {

// Reads `fd` to its end into `out`. Returns 0, or the errno of the read that failed, or
// ESOCKTNOSUPPORT for a socket that is not a stream (its records would be cut).
int readAll(int fd, std::string& out);

// Reads the whole regular file at `path`, following symbolic links, when it holds at most
// `limit` bytes. The file is opened without blocking, so that a named pipe or a device in its
// place fails at once instead of hanging the run. On failure returns nullopt and sets `err` to
// the failed operation, the path and the reason, as in "open /a/b: No such file or directory",
// "read /a/b: not a regular file" or "read /a/b: larger than 65536 bytes".
std::optional<std::string> readFile(const std::string& path, std::size_t limit, std::string& err);

// Writes all of `bytes` to `fd`, going on after short writes and interruptions, and waiting
// until a non-blocking descriptor takes more. Returns 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) noexcept;

}  // namespace keywarden
