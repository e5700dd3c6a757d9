// Reading and writing through read(2) and write(2).
#include "keywarden/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace keywarden {
namespace {

constexpr std::size_t kFirstChunk = 64 * 1024;

// Appends what `fd` holds up to its end to `out`. Returns 0, or the errno of a failed read.
int readInto(int fd, std::string& out) {
  std::size_t len = out.size();
  struct stat st {};
  std::size_t want = kFirstChunk;
  // A regular file announces its size: one read of the right size, plus one to see the end.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    want = static_cast<std::size_t>(st.st_size) + 1;
  }
  out.resize(len + want);
  for (;;) {
    if (len == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::read(fd, out.data() + len, out.size() - len);
    if (n > 0) {
      len += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      const int error = n < 0 ? errno : 0;
      out.resize(len);
      return error;
    }
  }
}

std::string describe(const char* op, const std::string& path, int error) {
  return std::string(op) + " " + path + ": " + std::strerror(error);
}

}  // namespace

std::string readAll(int fd) {
  std::string data;
  readInto(fd, data);
  return data;
}

std::optional<std::string> readFile(const std::string& path, std::string& err) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    err = describe("open", path, errno);
    return std::nullopt;
  }
  std::string data;
  const int error = readInto(fd, data);
  ::close(fd);
  if (error != 0) {
    err = describe("read", path, error);
    return std::nullopt;
  }
  return data;
}

void writeAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

}  // namespace keywarden
