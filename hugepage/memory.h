// Where a library's big buffers get their memory: a small interface that a program hands to the
// libraries, so that how large buffers are placed (on huge pages, say) is the program's choice
// and lives in one place. A library given none uses Heap(), the C library's heap.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include "hugepage/sizes.h"

namespace hugepage {

// Room for one buffer's bytes. Allocate and Grow may give more room than was asked for, and say
// how much in `room`; Free takes the room last given, or the size last asked for. Allocate and
// Grow throw std::bad_alloc when there is no memory, and Grow then leaves the bytes where they
// were. One object may serve any number of buffers at once.
class Memory {
 public:
  // Room for at least `room` bytes; `room` becomes the room given.
  virtual void* Allocate(std::size_t& room) = 0;
  // Room for at least `room` bytes, more than `had`, holding the first `used` bytes of the `had`
  // at `p`, which may move; `room` becomes the room given.
  virtual void* Grow(void* p, std::size_t used, std::size_t had, std::size_t& room) = 0;
  // Gives back what it can of the `had` bytes at `p` past the first `used`, which stay where
  // they are; returns the room kept.
  virtual std::size_t Trim(void* p, std::size_t used, std::size_t had) noexcept = 0;
  virtual void Free(void* p, std::size_t room) noexcept = 0;

 protected:
  // Not virtual, and nothing to do: a memory is not destroyed through this interface, and the
  // program's memories, static objects, then need no destructor run at exit.
  ~Memory() = default;
};

// The C library's heap: malloc, realloc and free, the room given just the room asked for.
class HeapMemory final : public Memory {
 public:
  void* Allocate(std::size_t& room) override {
    void* p = std::malloc(room);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  void* Grow(void* p, std::size_t, std::size_t, std::size_t& room) override {
    void* grown = std::realloc(p, room);
    if (grown == nullptr) throw std::bad_alloc();
    return grown;
  }
  std::size_t Trim(void*, std::size_t, std::size_t had) noexcept override { return had; }
  void Free(void* p, std::size_t) noexcept override { std::free(p); }
};

// The memory a library uses when its caller names none.
inline Memory& Heap() {
  static HeapMemory heap;
  return heap;
}

}  // namespace hugepage
