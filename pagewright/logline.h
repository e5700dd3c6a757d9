// The log of a failed run: one line on a file descriptor, prefixed with the local date and time
// as "YYYY/MM/DD HH:MM:SS " (the zone from TZ, as the C library reads it, or UTC when TZ names a
// file that is not a regular one: hostproc/zone.h).
#pragma once

#include <initializer_list>
#include <string_view>

namespace pagewright {

// Writes the stamp, the `parts` one after the other and a line feed to `fd`. The line is put
// together in a fixed buffer on the stack (a longer one is cut), so that it can be written when
// memory has run out. The one allocation left is the C library's own, when it first loads the
// zone rules for the stamp.
void logLine(int fd, std::initializer_list<std::string_view> parts) noexcept;

}  // namespace pagewright
