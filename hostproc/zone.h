// The local time of a log line's stamp, found without ever blocking. The C library reads the
// zone from the file that TZ names (after a leading ':', under TZDIR or /usr/share/zoneinfo when
// relative; /etc/localtime when TZ is unset) with a plain open, which waits for ever on a named
// pipe that nobody writes. So that file is opened here first without waiting: when it is there
// and is not a regular file, the stamp is in UTC, worked out here, since even the library's UTC
// conversion loads the zone on its first call.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace hostproc {

namespace detail {

// Appends the C string `s` at `at` in `path`; false when it does not fit.
inline bool append(char (&path)[PATH_MAX], std::size_t& at, const char* s) noexcept {
  const std::size_t n = std::strlen(s);
  if (n >= sizeof path - at) return false;
  std::memcpy(path + at, s, n + 1);
  at += n;
  return true;
}

// The file the C library reads the zone from, written to `path`; false when the name does not
// fit, and then the library cannot open it either.
inline bool zoneFile(char (&path)[PATH_MAX]) noexcept {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) tz = "/etc/localtime";
  if (*tz == '\0') tz = "Universal";
  if (*tz == ':') ++tz;
  std::size_t at = 0;
  if (*tz != '/') {
    const char* dir = std::getenv("TZDIR");
    if (dir == nullptr || *dir == '\0') dir = "/usr/share/zoneinfo";
    if (!append(path, at, dir) || !append(path, at, "/")) return false;
  }
  return append(path, at, tz);
}

// Whether the C library may read the zone: its file is a regular one, or it cannot be opened
// (then the library fails to open it as well and reads TZ as rules, or takes UTC).
inline bool zoneReadable() noexcept {
  char path[PATH_MAX];
  if (!zoneFile(path)) return true;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return true;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

// `t` as a UTC date and time, by the proleptic Gregorian calendar (days to civil date in eras
// of 400 years).
inline void utcTime(std::time_t t, std::tm& out) noexcept {
  const std::int64_t secs = static_cast<std::int64_t>(t);
  std::int64_t days = secs / 86400;
  std::int64_t rest = secs % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  days += 719468;  // from 1970-01-01 to 0000-03-01
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t m = (5 * dayOfYear + 2) / 153;  // from March
  const std::int64_t month = m < 10 ? m + 3 : m - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  out = std::tm{};
  out.tm_year = static_cast<int>(year - 1900);
  out.tm_mon = static_cast<int>(month - 1);
  out.tm_mday = static_cast<int>(dayOfYear - (153 * m + 2) / 5 + 1);
  out.tm_hour = static_cast<int>(rest / 3600);
  out.tm_min = static_cast<int>(rest / 60 % 60);
  out.tm_sec = static_cast<int>(rest % 60);
}

}  // namespace detail

// `now` in the zone TZ gives, or in UTC when that zone's file is not a regular file. The file is
// looked at once per process (open, fstat, close), before the library's first look at it. False
// when the library cannot convert the time.
inline bool LocalTime(std::time_t now, std::tm& out) noexcept {
  static const bool readable = detail::zoneReadable();
  if (!readable) {
    detail::utcTime(now, out);
    return true;
  }
  // localtime_r need not look at TZ itself; tzset makes it do so.
  tzset();
  return localtime_r(&now, &out) != nullptr;
}

}  // namespace hostproc
