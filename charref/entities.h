// The named character reference table (generated into entities.inc) and its lookups, all
// constant data and constexpr functions, so nothing runs at start-up. Internal to charref;
// the tests read it to check every entry.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace charref::detail {

#include "charref/entities.inc"

// Orders a table name against `key` as string comparison does, without measuring the name
// first. `key` is at most kMaxNameLength bytes, so the name array is never overrun.
constexpr int CompareName(const char* name, std::string_view key) {
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto a = static_cast<unsigned char>(name[i]);
    const auto b = static_cast<unsigned char>(key[i]);
    if (a == 0 || a < b) return -1;
    if (a > b) return 1;
  }
  return name[key.size()] == '\0' ? 0 : 1;
}

// Where the names of each first byte start: those starting with byte b are the entries
// [kFirstOf[b], kFirstOf[b + 1]), every name starting with an ASCII letter. A search starts in
// the 2 KB or so of its letter, not at the middle of the 89 KB table: a request that decodes a
// few references reads one stretch of it, not two.
inline constexpr std::array<std::uint16_t, 129> kFirstOf = [] {
  std::array<std::uint16_t, 129> out{};
  std::size_t i = 0;
  for (std::size_t b = 0; b <= 128; ++b) {
    while (i < kEntityCount && static_cast<unsigned char>(kEntities[i].name[0]) < b)
      ++i;
    out[b] = static_cast<std::uint16_t>(i);
  }
  return out;
}();

// The entry whose name is exactly `name` (with its ";" where it has one); nullptr when none.
constexpr const Entity* FindEntity(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return nullptr;
  const auto first = static_cast<unsigned char>(name[0]);
  if (first >= 128) return nullptr;
  std::size_t lo = kFirstOf[first];
  std::size_t hi = kFirstOf[first + 1];
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int c = CompareName(kEntities[mid].name, name);
    if (c == 0) return &kEntities[mid];
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

constexpr bool IsLegacyName(const char* name) {
  return std::string_view(name).back() != ';';
}

inline constexpr std::size_t kLegacyCount = [] {
  std::size_t n = 0;
  for (const Entity& e : kEntities)
    n += IsLegacyName(e.name) ? 1 : 0;
  return n;
}();

// Indexes into kEntities of the names without ";", in table order (so sorted too).
inline constexpr std::array<std::uint16_t, kLegacyCount> kLegacy = [] {
  std::array<std::uint16_t, kLegacyCount> out{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kEntityCount; ++i) {
    if (IsLegacyName(kEntities[i].name)) out[n++] = static_cast<std::uint16_t>(i);
  }
  return out;
}();

// The legacy name that `text` starts with, or nullptr. One search suffices because no legacy
// name is a prefix of another: a name that prefixes `text` is then the greatest name not above
// it, as every string between that name and `text` would have to start with it.
constexpr const Entity* FindLegacyPrefix(std::string_view text) {
  const std::string_view key = text.substr(0, std::min(text.size(), kMaxLegacyNameLength));
  std::size_t lo = 0;  // kLegacy[0, lo) are all <= key
  std::size_t hi = kLegacyCount;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (CompareName(kEntities[kLegacy[mid]].name, key) <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == 0) return nullptr;
  const Entity& e = kEntities[kLegacy[lo - 1]];
  return key.starts_with(e.name) ? &e : nullptr;
}

}  // namespace charref::detail
