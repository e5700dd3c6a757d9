// A bump arena for the rewritten names, keys and values of one tag. The tokenizer hands out
// views of them until the next token, so stored bytes must never move while the tag grows:
// blocks are only ever added, and reused from the start after Reset.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace htmltok::detail {

class Arena {
 public:
  // A copy of `s` that stays put until Reset.
  std::string_view Store(std::string_view s) {
    if (s.empty()) return {};
    while (current_ < blocks_.size() && blocks_[current_].size - blocks_[current_].used < s.size())
      ++current_;
    if (current_ == blocks_.size()) {
      const std::size_t size = std::max(s.size(), kBlockSize);
      blocks_.push_back({std::make_unique<char[]>(size), size, 0});
    }
    Block& b = blocks_[current_];
    char* at = b.data.get() + b.used;
    std::memcpy(at, s.data(), s.size());
    b.used += s.size();
    return {at, s.size()};
  }

  // Forgets everything stored. One block is kept for the next tag; the rest, grown only by
  // unusually large tags, are given back.
  void Reset() {
    if (blocks_.size() > 1) blocks_.resize(1);
    if (!blocks_.empty()) blocks_[0].used = 0;
    current_ = 0;
  }

 private:
  static constexpr std::size_t kBlockSize = 4096;
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size;
    std::size_t used;
  };
  std::vector<Block> blocks_;
  std::size_t current_ = 0;
};

}  // namespace htmltok::detail
