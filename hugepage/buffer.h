// The one buffer type for big byte buffers: room from a Memory (memory.h), filled as it is
// written, grown by one rule, trimmed once nothing more is written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "hugepage/memory.h"

namespace hugepage {

// The room a full buffer of `room` bytes grows to. Below a huge page twice as much, and never
// less than 64 KiB, so that the steps are large. From a huge page on, a quarter more, and at
// least a huge page: a mapping grows without a copy, so doubling would only ask for up to twice
// the bytes at once as address space never written, which a limit on address space (ulimit -v)
// refuses first; a quarter is at most a quarter of the bytes, and trimming gives it back.
constexpr std::size_t GrownRoom(std::size_t room) {
  constexpr std::size_t kSmallestStep = 64 * 1024;
  if (room < kHugePage) return std::max(2 * room, kSmallestStep);
  return room + std::max(room / 4, kHugePage);
}

// A byte buffer that grows without zero-filling what is written next anyway. Where its bytes
// live, and how it grows, is its Memory's choice.
class Buffer {
 public:
  explicit Buffer(Memory& memory = Heap()) : memory_(&memory) {}
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  // The bytes move with their memory; `other` is left empty.
  Buffer(Buffer&& other) noexcept
      : memory_(other.memory_), data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = 0;
    other.capacity_ = 0;
  }
  Buffer& operator=(Buffer&&) = delete;
  ~Buffer() { release(); }

  char* data() { return data_; }
  std::string_view view() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

  // Room for `capacity` bytes in all, the bytes held kept. Throws std::bad_alloc when there is
  // no memory for it.
  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    if (data_ == nullptr) {
      data_ = static_cast<char*>(memory_->Allocate(capacity));
    } else {
      data_ = static_cast<char*>(memory_->Grow(data_, size_, capacity_, capacity));
    }
    capacity_ = capacity;
  }
  // Room for more bytes by the growth rule (GrownRoom).
  void grow() { reserve(GrownRoom(capacity_)); }

  // The place after the bytes held, with capacity() - size() bytes of room, valid until the next
  // reserve; `n` bytes written there count once passed to appended.
  char* end() { return data_ + size_; }
  void appended(std::size_t n) { size_ += n; }
  // Ends the bytes held at `end`, a place inside the room.
  void endAt(const char* end) { size_ = static_cast<std::size_t>(end - data_); }
  // Adds `bytes` after the bytes held, growing by the rule when they do not fit. An empty
  // buffer takes just the room for its first bytes: a small request's text is most often
  // appended whole, once, and 64 KiB for it would take the heap past the pages the request
  // otherwise uses (two page faults more on a 5 KB page, perf stat).
  void append(std::string_view bytes) {
    const std::size_t needed = size_ + bytes.size();
    if (needed > capacity_)
      reserve(data_ == nullptr ? needed : std::max(needed, GrownRoom(capacity_)));
    if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ = needed;
  }
  // Forgets the bytes held, keeping the room.
  void clear() { size_ = 0; }
  // Forgets the first `n` bytes held (at most size()): the rest moves to the front. Cheap where
  // little is left, which is how a reader that keeps only an unfinished end uses it.
  void dropFront(std::size_t n) {
    if (n == 0) return;
    size_ -= n;
    if (size_ > 0) std::memmove(data_, data_ + n, size_);
  }

  // Gives back the room past the bytes held, once nothing more is written. The bytes stay where
  // they are.
  void trim() noexcept {
    if (data_ != nullptr) capacity_ = memory_->Trim(data_, size_, capacity_);
  }
  // Gives the memory back; the buffer is empty after it.
  void release() noexcept {
    if (data_ != nullptr) memory_->Free(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
  }

 private:
  Memory* memory_;
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace hugepage
