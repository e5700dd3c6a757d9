// Writes the table of the code points in Unicode's general categories L* and N* that the value
// matchers look up (charclass.cpp), from utf8proc's categories, as C++ into the file named.
// Looking each code point up in utf8proc touches a page of each of its three tables, spread over
// some 300 KB, where a value in another language is a request's only use of them; this table is
// a few KB in one place. It is made at build time, so it always holds what utf8proc says.
//
// The table has two levels: for each block of 256 code points the index of its bitmap, and the
// distinct bitmaps, four 64-bit words each.
#include <utf8proc.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr std::uint32_t kCodePoints = 0x110000;
constexpr std::uint32_t kBlock = 256;

using Bitmap = std::array<std::uint64_t, kBlock / 64>;

bool letterOrNumber(std::uint32_t c) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: letter_number_table OUTPUT\n");
    return 2;
  }
  std::vector<Bitmap> bitmaps;
  std::map<Bitmap, std::size_t> indexOf;
  std::vector<std::size_t> blocks;
  for (std::uint32_t start = 0; start < kCodePoints; start += kBlock) {
    Bitmap bits{};
    for (std::uint32_t i = 0; i < kBlock; ++i) {
      if (letterOrNumber(start + i)) bits[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    const auto [at, added] = indexOf.try_emplace(bits, bitmaps.size());
    if (added) bitmaps.push_back(bits);
    blocks.push_back(at->second);
  }
  if (bitmaps.size() > 256) {
    std::fprintf(stderr, "%zu distinct blocks do not fit an 8-bit index\n", bitmaps.size());
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by letter_number_table from utf8proc's general categories.\n");
  std::fprintf(out, "inline constexpr std::uint8_t kLetterNumberBlock[%zu] = {", blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i)
    std::fprintf(out, "%s%zu,", i % 24 == 0 ? "\n" : "", blocks[i]);
  std::fprintf(out, "\n};\ninline constexpr std::uint64_t kLetterNumberBits[%zu][4] = {\n",
               bitmaps.size());
  for (const Bitmap& bits : bitmaps) {
    std::fprintf(out, "{0x%llxu,0x%llxu,0x%llxu,0x%llxu},\n",
                 static_cast<unsigned long long>(bits[0]), static_cast<unsigned long long>(bits[1]),
                 static_cast<unsigned long long>(bits[2]),
                 static_cast<unsigned long long>(bits[3]));
  }
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
