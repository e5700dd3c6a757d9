// The timestamped log line.
#include "keywarden/logline.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "hostproc/zone.h"
#include "keywarden/fileio.h"

namespace keywarden {

std::size_t formatStamp(const std::tm& t, char (&buf)[kStampSize]) noexcept {
  const int n = std::snprintf(buf, kStampSize, "%04d/%02d/%02d %02d:%02d:%02d ", t.tm_year + 1900,
                              t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

void logLine(int fd, std::string_view message) noexcept {
  char stamp[kStampSize];
  std::size_t stampLen = 0;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (hostproc::LocalTime(now, local)) stampLen = formatStamp(local, stamp);

  iovec parts[] = {{stamp, stampLen},
                   {const_cast<char*>(message.data()), message.size()},
                   {const_cast<char*>("\n"), 1}};
  // One writev keeps the line whole; a short write (rare, for long lines) is finished piecewise.
  ssize_t n;
  do {
    n = ::writev(fd, parts, 3);
  } while (n < 0 && errno == EINTR);
  // Whatever the reason, writeAll tries once more and waits out a non-blocking descriptor.
  std::size_t done = n < 0 ? 0 : static_cast<std::size_t>(n);
  for (const iovec& p : parts) {
    const std::size_t skip = done < p.iov_len ? done : p.iov_len;
    done -= skip;
    const std::string_view rest(static_cast<const char*>(p.iov_base) + skip, p.iov_len - skip);
    if (writeAll(fd, rest) != 0) return;  // nowhere is left to report a failed log write
  }
}

}  // namespace keywarden
