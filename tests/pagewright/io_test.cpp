// The whole read of standard input: through a pipe and from a regular file, across the change
// from a heap buffer to a mapping and its growth, with a non-blocking pipe, and its failures.
#include "pagewright/io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Bytes that show a lost, doubled or shifted piece: each position's own pattern, no period.
std::string document(std::size_t n) {
  std::string s(n, '\0');
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245 + 12345;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

// Writes `bytes` into a pipe from another thread, in steps of `step`, after `delayMs`.
struct Feeder {
  int readEnd = -1;
  std::thread thread;
  Feeder(const std::string& bytes, std::size_t step, int delayMs = 0) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    readEnd = fds[0];
    thread = std::thread([w = fds[1], &bytes, step, delayMs] {
      if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      for (std::size_t at = 0; at < bytes.size(); at += step) {
        std::size_t n = std::min(step, bytes.size() - at);
        EXPECT_EQ(pagewright::writeAll(w, std::string_view(bytes).substr(at, n)), 0);
      }
      ::close(w);
    });
  }
  ~Feeder() {
    thread.join();
    ::close(readEnd);
  }
};

struct Size {
  const char* name;
  std::size_t bytes;
  bool mapped;  // large enough for a mapping of its own
};

const Size kSizes[] = {
    {"empty", 0, false},
    {"one byte", 1, false},
    {"a small request", 5410, false},
    {"a page short of 2 MiB", 2 * kMiB - 4096, false},
    {"just past 2 MiB", 2 * kMiB + 1, true},
    {"several huge pages and a part", 9 * kMiB + 12345, true},
};

TEST(ReadAll, ThroughAPipeEveryByteInOrder) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    const std::string doc = document(size.bytes);
    for (std::size_t step : {std::size_t{7}, std::size_t{65536}, std::size_t{3} * kMiB}) {
      Feeder feed(doc, step);
      pagewright::Input in;
      ASSERT_EQ(pagewright::readAll(feed.readEnd, in), 0);
      EXPECT_TRUE(in.view() == doc) << "step " << step << ", read " << in.size();
    }
  }
}

TEST(ReadAll, FromARegularFileEveryByteInOrder) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    const std::string doc = document(size.bytes);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(doc.data(), 1, doc.size(), f), doc.size());
    ASSERT_EQ(std::fflush(f), 0);
    const int fd = ::fileno(f);
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    pagewright::Input in;
    ASSERT_EQ(pagewright::readAll(fd, in), 0);
    EXPECT_TRUE(in.view() == doc) << "read " << in.size();
    EXPECT_EQ(in.mapped(), size.mapped);
    std::fclose(f);
  }
}

TEST(ReadAll, WaitsOnANonBlockingPipe) {
  const std::string doc = document(3 * kMiB + 5);
  Feeder feed(doc, 100000, 20);  // the first read finds the pipe empty: EAGAIN
  ASSERT_EQ(::fcntl(feed.readEnd, F_SETFL, O_NONBLOCK), 0);
  pagewright::Input in;
  ASSERT_EQ(pagewright::readAll(feed.readEnd, in), 0);
  EXPECT_TRUE(in.view() == doc);
}

TEST(ReadAll, ReportsTheReasonOfAFailedRead) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pagewright::Input in;
  EXPECT_EQ(pagewright::readAll(fds[1], in), EBADF);  // the write end cannot be read
  ::close(fds[0]);
  ::close(fds[1]);
  const int dir = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  EXPECT_EQ(pagewright::readAll(dir, in), EISDIR);
  ::close(dir);
}

// The resident memory, in bytes, of the mapping that holds `p`, from /proc/self/smaps.
std::size_t residentAround(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long from = 0, to = 0;
    std::size_t kb = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
      inside = from <= at && at < to;
    } else if (inside && std::sscanf(line.c_str(), "Rss: %zu kB", &kb) == 1) {
      return kb * 1024;
    }
  }
  return 0;
}

// A pipe's document ends part of the way into the last huge page its reads reached into; the
// rest of that page must not stay resident beside the document.
TEST(ReadAll, HoldsNoMoreThanTheDocumentsPages) {
  const std::string doc = document(4 * kMiB + kMiB / 4);
  Feeder feed(doc, 65536);
  pagewright::Input in;
  ASSERT_EQ(pagewright::readAll(feed.readEnd, in), 0);
  ASSERT_TRUE(in.mapped());
  EXPECT_LE(residentAround(in.view().data()), (doc.size() + 4095) / 4096 * 4096);
  // Nor does the room reserved past it stay reserved as address space.
  EXPECT_EQ(in.capacity(), (doc.size() + 4095) / 4096 * 4096);
  EXPECT_TRUE(in.view() == doc);
}

// A first room of a known size (a regular file's, or what a pipe said it held) that turns out
// too small: a file that grows while it is read, a pipe that holds more than it said.
TEST(Input, GrowsPastAFirstRoomOfAnyLength) {
  for (const std::size_t first : {5 * kMiB / 2 + 5, 4 * kMiB, 100 * std::size_t{1000}}) {
    SCOPED_TRACE(first);
    const std::string doc = document(first + 3 * kMiB);
    pagewright::Input in;
    in.reserve(first);
    std::copy(doc.begin(), doc.begin() + static_cast<std::ptrdiff_t>(first), in.end());
    in.appended(first);
    in.reserve(doc.size());
    ASSERT_GE(in.capacity(), doc.size());
    std::copy(doc.begin() + static_cast<std::ptrdiff_t>(first), doc.end(), in.end());
    in.appended(doc.size() - first);
    EXPECT_TRUE(in.view() == doc);
  }
}

TEST(Input, RoomThatCannotBeHadThrowsAndKeepsTheBytes) {
  const std::size_t impossible = std::numeric_limits<std::size_t>::max() / 2;
  for (std::size_t held : {std::size_t{10}, 3 * kMiB}) {  // on the heap, then mapped
    SCOPED_TRACE(held);
    const std::string doc = document(held);
    pagewright::Input in;
    in.reserve(held);
    std::copy(doc.begin(), doc.end(), in.end());
    in.appended(held);
    EXPECT_THROW(in.reserve(impossible), std::bad_alloc);
    EXPECT_TRUE(in.view() == doc);
    in.release();
    EXPECT_EQ(in.size(), 0u);
    EXPECT_EQ(in.capacity(), 0u);
    in.reserve(5);  // usable again
    EXPECT_GE(in.capacity(), 5u);
  }
}

}  // namespace
