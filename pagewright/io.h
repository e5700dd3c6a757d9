// Whole reads and complete writes on file descriptors, with plain system calls. Both report the
// system's reason for a failure, so that the program can turn it into a log line and status 1.
#pragma once

#include <cstddef>
#include <string_view>

#include "hugepage/buffer.h"
#include "hugepage/mapped.h"

namespace pagewright {

// The request's document: the buffer type for big buffers over huge-page memory, so that
// reading megabytes into it takes a few page faults rather than one per 4 KiB, and that it grows
// by having the kernel move its pages, never by copying: no moment holds an old and a new copy of
// the document at once (hugepage/mapped.h). A small one lives on the heap.
class Input : public hugepage::Buffer {
 public:
  Input() : Buffer(hugepage::Mapped()) {}
  // Whether the bytes live in a mapping of their own rather than on the heap.
  bool mapped() const { return capacity() >= hugepage::kHugePage; }
};

// Reads `fd` to its end into `in`. Returns 0, or the errno of the read that failed, or
// ESOCKTNOSUPPORT for a socket that is not a stream (its records would be cut). Throws
// std::bad_alloc when the buffer cannot grow: a cut document must never pass for the whole one.
int readAll(int fd, Input& in);

// Writes all of `bytes` to `fd`, going on after short writes and interruptions, and waiting
// until a non-blocking descriptor takes more. Returns 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) noexcept;

}  // namespace pagewright
