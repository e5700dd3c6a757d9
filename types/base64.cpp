// Standard base64 decoding in one pass over the text.
#include "types/base64.h"

#include <array>
#include <cstdint>

namespace types {
namespace {

constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> makeTable() {
  std::array<int8_t, 256> t{};
  t.fill(kInvalid);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    t[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
  }
  return t;
}

constexpr std::array<int8_t, 256> kSextet = makeTable();

std::optional<std::string> fail(std::string& why, const char* fault, std::size_t offset) {
  why = std::string(fault) + " at offset " + std::to_string(offset);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text, std::string& why) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;   // the sextets of the current group of four
  int count = 0;      // characters of the current group seen, padding included
  int pad = 0;        // "=" seen in the current group
  bool done = false;  // a padded group has ended the data
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') continue;
    if (done) return fail(why, "data after padding", i);
    if (c == '=') {
      // Padding fills the third and fourth place of the last group, never earlier ones.
      if (count < 2) return fail(why, "misplaced padding", i);
      ++pad;
      if (++count == 4) {
        if (pad == 1) {
          out.push_back(static_cast<char>((acc >> 10) & 0xFF));
          out.push_back(static_cast<char>((acc >> 2) & 0xFF));
        } else {
          out.push_back(static_cast<char>((acc >> 4) & 0xFF));
        }
        done = true;
      }
      continue;
    }
    if (pad > 0) return fail(why, "data after padding", i);
    const int8_t v = kSextet[static_cast<unsigned char>(c)];
    if (v == kInvalid) return fail(why, "character outside the base64 alphabet", i);
    acc = (acc << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<char>((acc >> 16) & 0xFF));
      out.push_back(static_cast<char>((acc >> 8) & 0xFF));
      out.push_back(static_cast<char>(acc & 0xFF));
      acc = 0;
      count = 0;
    }
  }
  if (count != 0 && !done) return fail(why, "incomplete final group", text.size());
  return out;
}

}  // namespace types
