// The stamped log line, written without allocating.
#include "pagewright/logline.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "hostproc/zone.h"
#include "pagewright/io.h"

namespace pagewright {
namespace {

constexpr std::size_t kLineSize = 512;

// Writes `value` as exactly `width` decimal digits, keeping the lowest ones.
char* putDigits(char* out, int value, int width) noexcept {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

// "YYYY/MM/DD HH:MM:SS " of the current local time at `out`; nothing when the clock or the zone
// cannot be read. Returns the end of what was written.
char* putStamp(char* out) noexcept {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  if (!hostproc::LocalTime(now, t)) return out;
  const int fields[] = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  const char after[] = "// :: ";
  for (int i = 0; i < 6; ++i) {
    out = putDigits(out, fields[i], i == 0 ? 4 : 2);
    *out++ = after[i];
  }
  return out;
}

}  // namespace

void logLine(int fd, std::initializer_list<std::string_view> parts) noexcept {
  char line[kLineSize];
  char* end = putStamp(line);
  char* const last = line + kLineSize - 1;  // room kept for the line feed
  for (const std::string_view part : parts) {
    const std::size_t n = std::min(part.size(), static_cast<std::size_t>(last - end));
    std::memcpy(end, part.data(), n);
    end += n;
  }
  *end++ = '\n';
  // Nowhere is left to report a failed write of the log itself.
  writeAll(fd, std::string_view(line, static_cast<std::size_t>(end - line)));
}

}  // namespace pagewright
