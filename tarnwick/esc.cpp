// The renderer's escaping writers.
#include "tarnwick/esc.h"

#include "charref/charref.h"

namespace tarnwick {

namespace {

constexpr std::array<std::string_view, 256> makeEscaper() {
  std::array<std::string_view, 256> t{};
  t['"'] = "&quot;";
  t['&'] = "&amp;";
  t['<'] = "&lt;";
  t['>'] = "&gt;";
  return t;
}

// The same bytes as a set: one byte per test keeps the scan over plain text tight.
constexpr std::array<bool, 256> makeSpecial() {
  std::array<bool, 256> t{};
  for (unsigned char c : {'"', '&', '<', '>'})
    t[c] = true;
  return t;
}

constexpr std::array<bool, 256> kSpecial = makeSpecial();

}  // namespace

const std::array<std::string_view, 256> htmlEscaper = makeEscaper();

void escapeHTML(std::string& w, std::string_view s) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!kSpecial[c]) continue;
    w.append(s.data() + run, i - run);
    w.append(htmlEscaper[c]);
    run = i + 1;
  }
  if (run < s.size()) w.append(s.data() + run, s.size() - run);
}

void escLink(std::string& w, std::string_view s) {
  if (s.find('&') == std::string_view::npos) {
    escapeHTML(w, s);
    return;
  }
  escapeHTML(w, charref::Decode(s, charref::Mode::Text));
}

}  // namespace tarnwick
