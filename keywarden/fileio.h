// Whole-stream and whole-file reading and complete writes on file descriptors, with plain system
// calls: the program stays free of stream objects and their start-up cost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keywarden {

// Reads `fd` to its end. A read error ends the reading: what arrived before it is the result.
std::string readAll(int fd);

// Reads the whole file at `path`. On failure returns nullopt and sets `err` to the failed
// operation, the path and the system's reason, as in "open /a/b: No such file or directory".
std::optional<std::string> readFile(const std::string& path, std::string& err);

// Writes all of `bytes` to `fd`, going on after short writes and interruptions. A write error
// ends the writing; it is not reported.
void writeAll(int fd, std::string_view bytes) noexcept;

}  // namespace keywarden
