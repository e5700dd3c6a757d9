// Reading and writing through read(2) and write(2), and poll(2) for descriptors that the host
// made non-blocking.
#include "pagewright/io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pagewright {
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

// A socket that keeps record boundaries (datagram, sequenced packet) gives one record a read
// and cuts off what does not fit the room, without a word; and its end is not the document's.
// Its bytes cannot be read whole as a stream's, so it is refused: 0 for a stream socket, else
// the errno to report.
int streamSocket(int fd) noexcept {
  int type = 0;
  socklen_t size = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) return errno;
  return type == SOCK_STREAM ? 0 : ESOCKTNOSUPPORT;
}

// The room to read into first: a regular file announces its size, so one read of the right size
// and one more to see the end suffice. A pipe tells what is waiting in it, which for a small
// request is all of it: room for just that, where 64 KiB would reach past the heap's first
// pages and make the heap grow into a page that a 5 KB request otherwise never touches (54
// page faults with 64 KiB, 52 so, as many as from a file; perf stat).
std::size_t firstCapacity(int fd, const struct stat* st) noexcept {
  if (st != nullptr && S_ISREG(st->st_mode) && st->st_size > 0) {
    return static_cast<std::size_t>(st->st_size) + 1;
  }
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) {
    return static_cast<std::size_t>(waiting) + 1;
  }
  return kFirstChunk;
}

}  // namespace

int readAll(int fd, Input& in) {
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISSOCK(st.st_mode)) {
    if (const int error = streamSocket(fd); error != 0) return error;
  }
  in.reserve(firstCapacity(fd, known ? &st : nullptr));
  for (;;) {
    if (in.size() == in.capacity()) in.grow();
    const ssize_t n = ::read(fd, in.end(), in.capacity() - in.size());
    if (n > 0) {
      in.appended(static_cast<std::size_t>(n));
    } else if (n == 0) {
      in.trim();
      return 0;
    } else if (wouldBlock(errno)) {
      if (const int error = waitFor(fd, POLLIN); error != 0) return error;
    } else if (errno != EINTR) {
      return errno;
    }
  }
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

}  // namespace pagewright
