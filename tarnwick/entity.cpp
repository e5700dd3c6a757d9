// Character references in Markdown text, decoded by charref so that text, titles and the text
// under links all read a reference the same way.
#include "tarnwick/entity.h"

#include <array>
#include <string>

#include "charref/charref.h"

namespace tarnwick {

namespace {

// Every ASCII byte once, so that a reference to one ("&amp;", "&lt;", "&#39;", the most common
// ones) is a view of constant storage and costs the tree no buffer.
constexpr std::array<char, 128> kAscii = [] {
  std::array<char, 128> t{};
  for (std::size_t i = 0; i < t.size(); ++i)
    t[i] = static_cast<char>(i);
  return t;
}();

// Appends the character `ref` names to `out` and returns true; returns false, leaving `out` as
// it was, when `ref` names none. The decoder reads the longest reference it can from the front;
// only one that uses all of `ref` counts, so "&copyx;" is not "©" followed by "x;".
bool decodeWhole(std::string& out, std::string_view ref) {
  const std::size_t before = out.size();
  if (charref::DecodeOne(out, ref, charref::Mode::Text) == ref.size()) return true;
  out.resize(before);
  return false;
}

}  // namespace

std::string_view entityText(Markdown& p, std::string_view ref) {
  // The most common reference by far, answered without a search of the table.
  if (ref == "&amp;") return {&kAscii['&'], 1};
  // A decoding is at most a few bytes, which the string holds without the heap.
  std::string decoded;
  if (!decodeWhole(decoded, ref)) return ref;
  if (decoded.size() == 1 && static_cast<unsigned char>(decoded[0]) < kAscii.size()) {
    return {&kAscii[static_cast<unsigned char>(decoded[0])], 1};
  }
  return p.tree.Keep(std::move(decoded));
}

std::string_view decodeEntities(Markdown& p, std::string_view s) {
  std::size_t amp = s.find('&');
  if (amp == std::string_view::npos) return s;
  std::string out;
  bool changed = false;
  std::size_t done = 0;  // bytes of `s` already in `out`
  for (; amp != std::string_view::npos; amp = s.find('&', amp + 1)) {
    const std::size_t n = entityLength(s.substr(amp));
    if (n == 0) continue;
    out.append(s, done, amp - done);
    if (decodeWhole(out, s.substr(amp, n))) {
      changed = true;
    } else {
      out.append(s, amp, n);
    }
    done = amp + n;
    amp = done - 1;
  }
  if (!changed) return s;
  out.append(s, done);
  return p.tree.Keep(std::move(out));
}

}  // namespace tarnwick
