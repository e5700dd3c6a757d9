// Reading and writing through read(2) and write(2), and poll(2) for descriptors that the host
// made non-blocking.
#include "keywarden/fileio.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace keywarden {
namespace {

constexpr std::size_t kFirstChunk = 64 * 1024;

// A descriptor with O_NONBLOCK answers EAGAIN instead of waiting; wait here instead. Returns 0
// when `fd` is ready (or has an error or hang-up for the next call to report), else the errno.
int waitFor(int fd, short events) noexcept {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool wouldBlock(int error) noexcept {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// Appends what `fd` holds to `out`, until its end or until more than `limit` bytes have come.
// Returns 0, or the errno of a failed read.
int readInto(int fd, std::string& out, std::size_t want, std::size_t limit) {
  std::size_t len = out.size();
  out.resize(len + want);
  int error = 0;
  while (len <= limit) {
    if (len == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::read(fd, out.data() + len, out.size() - len);
    if (n > 0) {
      len += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (wouldBlock(errno)) {
      if ((error = waitFor(fd, POLLIN)) != 0) break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  out.resize(len);
  return error;
}

// A socket that keeps record boundaries (datagram, sequenced packet) gives one record a read
// and cuts off what does not fit the room, without a word, so it is refused: 0 for a stream
// socket, else the errno to report.
int streamSocket(int fd) noexcept {
  int type = 0;
  socklen_t size = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) return errno;
  return type == SOCK_STREAM ? 0 : ESOCKTNOSUPPORT;
}

std::string describe(const char* op, const std::string& path, std::string_view reason) {
  return std::string(op) + " " + path + ": " + std::string(reason);
}

std::string tooLarge(std::size_t limit) {
  return "larger than " + std::to_string(limit) + " bytes";
}

// Reads the file open at `fd` when it is a regular one, at most `limit` bytes of it.
std::optional<std::string> readRegular(int fd, const std::string& path, std::size_t limit,
                                       std::string& err) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    err = describe("read", path, std::strerror(errno));
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    err = describe("read", path, "not a regular file");
    return std::nullopt;
  }
  if (static_cast<std::size_t>(st.st_size) > limit) {
    err = describe("read", path, tooLarge(limit));
    return std::nullopt;
  }
  // The size is only a hint (the file may grow, and some files announce none): one read of it,
  // plus one to see the end, and the bound checked on what really arrives.
  std::string data;
  if (const int error = readInto(fd, data, static_cast<std::size_t>(st.st_size) + 1, limit)) {
    err = describe("read", path, std::strerror(error));
    return std::nullopt;
  }
  if (data.size() > limit) {
    err = describe("read", path, tooLarge(limit));
    return std::nullopt;
  }
  return data;
}

}  // namespace

int readAll(int fd, std::string& out) {
  struct stat st {};
  std::size_t want = kFirstChunk;
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISSOCK(st.st_mode)) {
    if (const int error = streamSocket(fd); error != 0) return error;
  }
  // A regular file announces its size: one read of the right size, plus one to see the end.
  if (known && S_ISREG(st.st_mode) && st.st_size > 0) {
    want = static_cast<std::size_t>(st.st_size) + 1;
  }
  return readInto(fd, out, want, static_cast<std::size_t>(-1));
}

std::optional<std::string> readFile(const std::string& path, std::size_t limit, std::string& err) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    err = describe("open", path, std::strerror(errno));
    return std::nullopt;
  }
  std::optional<std::string> data = readRegular(fd, path, limit, err);
  ::close(fd);
  return data;
}

int writeAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0) {
      return EIO;  // no progress and no reason given: retrying could spin for ever
    } else if (wouldBlock(errno)) {
      if (const int error = waitFor(fd, POLLOUT); error != 0) return error;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace keywarden
