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

}  // namespace

const std::array<std::string_view, 256> htmlEscaper = makeEscaper();

void escapeHTML(std::string& w, std::string_view s) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::string_view rep = htmlEscaper[static_cast<unsigned char>(s[i])];
    if (rep.empty()) continue;
    w.append(s.data() + run, i - run);
    w.append(rep);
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
