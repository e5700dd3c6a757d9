// Whole reads and complete writes on file descriptors, with plain system calls. Both report the
// system's reason for a failure, so that the program can turn it into a log line and status 1.
#pragma once

#include <cstddef>
#include <string_view>

namespace pagewright {

// A byte buffer that grows without zero-filling what the next read overwrites anyway. A small
// one lives on the heap. A large one is a mapping of its own that wants huge pages, so that
// reading megabytes into it takes a few page faults rather than one per 4 KiB, and that grows by
// having the kernel move its pages (mremap), never by copying: no moment holds an old and a new
// copy of the document at once.
class Input {
 public:
  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input() { release(); }

  std::string_view view() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  // Whether the bytes live in a mapping of their own rather than on the heap.
  bool mapped() const { return mapped_; }

  // Room for `capacity` bytes in all, the bytes held kept. Throws std::bad_alloc when there is
  // no memory for it.
  void reserve(std::size_t capacity);
  // The place after the bytes held, with capacity() - size() bytes of room, valid until the next
  // reserve; `n` bytes written there count once passed to appended.
  char* end() { return data_ + size_; }
  void appended(std::size_t n) { size_ += n; }

  // Gives back the room past the bytes held, in memory and address space, once nothing more is
  // read: the last huge page that a read reached into is resident whole, up to 2 MiB of it past
  // the document. The bytes stay where they are.
  void trim() noexcept;
  // Gives the memory back; the buffer is empty after it.
  void release() noexcept;

 private:
  void reserveOnHeap(std::size_t capacity);
  void reserveMapped(std::size_t capacity);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;
};

// Reads `fd` to its end into `in`. Returns 0, or the errno of the read that failed, or
// ESOCKTNOSUPPORT for a socket that is not a stream (its records would be cut). Throws
// std::bad_alloc when the buffer cannot grow: a cut document must never pass for the whole one.
int readAll(int fd, Input& in);

// Writes all of `bytes` to `fd`, going on after short writes and interruptions, and waiting
// until a non-blocking descriptor takes more. Returns 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) noexcept;

}  // namespace pagewright
