// The HTML renderer's links as the flags and parameters ask for them: left out or neutralised
// as "<tt>" spans (HTMLOmitLinks, HTMLSafeLinksOnly), with an absolute prefix before relative
// destinations, and with rel and target attributes on links to other sites.
#include <array>
#include <string>

#include "tarnwick/esc.h"
#include "tarnwick/html.h"
#include "tarnwick/linkcheck.h"

namespace tarnwick {

namespace {

constexpr std::string_view ttTag = "<tt>", ttCloseTag = "</tt>";

void writeUnescaped(std::string& w, std::string_view s) {
  w.append(s);
}

// The rel attribute's words for the flags set.
std::string relValue(HTMLFlags flags) {
  std::string rel;
  for (const auto& [flag, word] :
       {std::pair{HTMLRelNofollow, "nofollow"}, std::pair{HTMLRelNoreferrer, "noreferrer"},
        std::pair{HTMLRelNoopener, "noopener"}}) {
    if ((flags & flag) == 0) continue;
    if (!rel.empty()) rel.push_back(' ');
    rel.append(word);
  }
  return rel;
}

}  // namespace

void HTMLRenderer::tag(std::string& w, std::string_view name, std::span<const TagAttr> attrs) {
  w.append(name);
  for (const TagAttr& attr : attrs) {
    w.push_back(' ');
    w.append(attr.open);
    attr.write(w, attr.value);
    w.push_back('"');
  }
  w.push_back('>');
  lastOutputLen = 1;
}

void HTMLRenderer::renderLinkAsAsked(std::string& w, Node* node, bool entering) {
  const std::string_view destination = node->Destination();
  const bool skip = (Flags & HTMLOmitLinks) != 0 ||
                    ((Flags & HTMLSafeLinksOnly) != 0 && !isSafeLink(destination));
  if (skip) {
    out(w, entering ? ttTag : ttCloseTag);
    return;
  }
  if (!entering) {
    out(w, "</a>");
    return;
  }
  const std::string href = withAbsPrefix(AbsolutePrefix, destination);
  std::array<TagAttr, 4> attrs;
  std::size_t n = 0;
  attrs[n++] = {"href=\"", href, escLink};
  if (const auto t = node->Title(); t.has_value() && !t->empty()) {
    attrs[n++] = {"title=\"", *t, escapeHTML};
  }
  // Whether a link goes to another site is judged by its destination as written, before any
  // prefix: the prefix names this site.
  const bool elsewhere = !isRelativeLink(destination);
  const std::string rel = elsewhere ? relValue(Flags) : std::string();
  if (!rel.empty()) attrs[n++] = {"rel=\"", rel, writeUnescaped};
  if (elsewhere && (Flags & HTMLTargetBlank) != 0) {
    attrs[n++] = {"target=\"", "_blank", writeUnescaped};
  }
  tag(w, "<a", std::span<const TagAttr>(attrs.data(), n));
}

}  // namespace tarnwick
