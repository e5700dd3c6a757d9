// The log stamp's fallback to UTC and the zone file it looks at before the C library does.
#include "hostproc/zone.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Our calendar against the C library's for the time `t`.
void expectSameAsTheCLibrary(std::int64_t t) {
  std::tm ours{};
  std::tm theirs{};
  const auto tt = static_cast<std::time_t>(t);
  hostproc::detail::utcTime(tt, ours);
  ASSERT_NE(gmtime_r(&tt, &theirs), nullptr);
  const int a[] = {ours.tm_year, ours.tm_mon, ours.tm_mday, ours.tm_hour, ours.tm_min, ours.tm_sec};
  const int b[] = {theirs.tm_year, theirs.tm_mon, theirs.tm_mday,
                   theirs.tm_hour, theirs.tm_min, theirs.tm_sec};
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(a[i], b[i]) << "field " << i << " of " << t;
}

// The edges that calendars get wrong: the epoch and before it, leap days of years divisible by
// 4, 100 and 400, the ends of days and years, and dates far out either way; then every day of
// 1999 to 2101 at its last second.
TEST(UtcTime, AgreesWithTheCLibrary) {
  const std::int64_t day = 86400;
  const std::int64_t times[] = {0,          -1,          1,           day - 1,      day,
                                -day,       -day - 1,    951782400,   951868799,    951868800,
                                4107542400, 4107628800,  1709164800,  1735689599,   1735689600,
                                2147483647, 2147483648,  -2147483648, 253402300799, -62135596800,
                                1798761599, 32503680000, -30610224000};
  for (const std::int64_t t : times)
    expectSameAsTheCLibrary(t);
  for (std::int64_t t = 915148800 - 1; t < 4133980800; t += day)
    expectSameAsTheCLibrary(t);
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The file is the one the C library opens for the same TZ and TZDIR.
TEST(ZoneFile, IsTheOneTheCLibraryReads) {
  struct Case {
    std::optional<std::string> tz, tzdir;
    const char* file;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "/etc/localtime"},
      {"", std::nullopt, "/usr/share/zoneinfo/Universal"},
      {"Europe/Paris", std::nullopt, "/usr/share/zoneinfo/Europe/Paris"},
      {":Europe/Paris", "", "/usr/share/zoneinfo/Europe/Paris"},
      {"XYZ-14", "/z", "/z/XYZ-14"},
      {"/tmp/fifo", "/z", "/tmp/fifo"},
      {":/tmp/fifo", std::nullopt, "/tmp/fifo"},
  };
  for (const Case& c : cases) {
    const ScopedEnv tz("TZ", c.tz);
    const ScopedEnv tzdir("TZDIR", c.tzdir);
    char path[PATH_MAX];
    ASSERT_TRUE(hostproc::detail::zoneFile(path));
    EXPECT_STREQ(path, c.file) << c.tz.value_or("(unset)");
  }
  const ScopedEnv tz("TZ", "/" + std::string(PATH_MAX, 'a'));
  char path[PATH_MAX];
  EXPECT_FALSE(hostproc::detail::zoneFile(path));
}

// A named pipe is found out without blocking, and a file that is not there is left to the C
// library, which reads TZ as rules.
TEST(ZoneReadable, OnlyANamedPipeOrDeviceIsRefused) {
  const std::string fifo = ::testing::TempDir() + "zone_test_fifo";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string tz;
    bool readable;
  };
  const Case cases[] = {
      {fifo, false},    {":" + fifo, false},         {"/dev/zero", false},
      {"XYZ-14", true}, {"/nonexistent/zone", true}, {"UTC", true},
  };
  for (const Case& c : cases) {
    const ScopedEnv tz("TZ", c.tz);
    EXPECT_EQ(hostproc::detail::zoneReadable(), c.readable) << c.tz;
  }
  ::unlink(fifo.c_str());
}

}  // namespace
