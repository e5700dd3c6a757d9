// Reading and writing through read(2) and write(2), and poll(2) for descriptors that the host
// made non-blocking.
#include "pagewright/io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "hugepage/advise.h"
#include "hugepage/mapping.h"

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

// A buffer of at least this much is a mapping of its own: below it the heap serves, and a small
// request makes no system call for its buffer.
constexpr std::size_t kMappedFrom = hugepage::kHugePage;

// Marks all of a grown mapping, not only its whole huge pages: advice for a part would split it
// in two, and mremap grows only a mapping that is one piece.
void adviseWhole(char* p, std::size_t bytes) noexcept {
  ::madvise(p, bytes, MADV_HUGEPAGE);
}

// The room to read on into when `capacity` is full: more came than a pipe held at first. On
// the heap, twice as much, and never less than 64 KiB, so that the steps are large. A mapping
// grows without a copy, so by a quarter: at most a quarter of the document is address space
// that is never written while it is read (trim then gives it back), where doubling asked for up
// to twice the document at once, which a limit on address space refuses first.
std::size_t grownCapacity(std::size_t capacity) noexcept {
  if (capacity < kMappedFrom) return std::max(2 * capacity, kFirstChunk);
  return capacity + std::max(capacity / 4, hugepage::kHugePage);
}

}  // namespace

void Input::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  if (capacity < kMappedFrom) {
    reserveOnHeap(capacity);
  } else {
    reserveMapped(capacity);
  }
}

void Input::reserveOnHeap(std::size_t capacity) {
  char* grown = static_cast<char*>(std::realloc(data_, capacity));
  if (grown == nullptr) throw std::bad_alloc();
  data_ = grown;
  capacity_ = capacity;
}

// The first room asked for is a size known ahead, a regular file's: the mapping is just that,
// and the part of it short of a whole huge page stays on ordinary pages, so that nothing is
// resident past the document (a huge page is resident whole once touched). Room asked for
// later is for a pipe that held more than it said: whole huge pages, grown by the kernel.
void Input::reserveMapped(std::size_t capacity) {
  if (!mapped_) {
    const std::size_t mapping =
        size_ == 0 ? hugepage::RoundUpToPages(capacity) : hugepage::RoundUp(capacity);
    char* grown = hugepage::MapAligned(mapping);
    if (size_ > 0) std::memcpy(grown, data_, size_);  // less than a huge page from the heap
    std::free(data_);
    data_ = grown;
    capacity_ = mapping;
    mapped_ = true;
    return;
  }
  // The kernel grows the mapping where it is or moves its pages elsewhere; nothing is copied.
  const std::size_t mapping = hugepage::RoundUp(capacity);
  void* grown = ::mremap(data_, capacity_, mapping, MREMAP_MAYMOVE);
  if (grown == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  capacity_ = mapping;
  adviseWhole(data_, capacity_);
}

// The mapping shrinks to the pages that hold bytes: what was reserved past them goes back as
// memory and as address space, which the rest of the request may want under a limit.
void Input::trim() noexcept {
  if (!mapped_) return;
  const std::size_t kept = std::max(hugepage::RoundUpToPages(size_), hugepage::kPage);
  if (kept >= capacity_) return;
  if (::mremap(data_, capacity_, kept, 0) != MAP_FAILED) {
    capacity_ = kept;
  } else {
    ::madvise(data_ + kept, capacity_ - kept, MADV_DONTNEED);
  }
}

void Input::release() noexcept {
  if (mapped_) {
    ::munmap(data_, capacity_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  mapped_ = false;
}

int readAll(int fd, Input& in) {
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISSOCK(st.st_mode)) {
    if (const int error = streamSocket(fd); error != 0) return error;
  }
  in.reserve(firstCapacity(fd, known ? &st : nullptr));
  for (;;) {
    if (in.size() == in.capacity()) in.reserve(grownCapacity(in.capacity()));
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
