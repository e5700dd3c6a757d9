// The log: one line per message on a file descriptor, prefixed with the local date and time as
// "YYYY/MM/DD HH:MM:SS " (the zone from TZ, as the C library reads it, or UTC when TZ names a file
// that is not a regular one: hostproc/zone.h).
#pragma once

#include <cstddef>
#include <ctime>
#include <string_view>

namespace keywarden {

// Room for the longest stamp formatStamp writes, with its trailing space and a NUL.
inline constexpr std::size_t kStampSize = 64;

// Writes "YYYY/MM/DD HH:MM:SS " for `t` into `buf` and returns its length.
std::size_t formatStamp(const std::tm& t, char (&buf)[kStampSize]) noexcept;

// Writes the stamp of the current local time, `message` and a line feed to `fd` in one write.
// Allocates nothing, so it also serves when memory has run out.
void logLine(int fd, std::string_view message) noexcept;

}  // namespace keywarden
