// A policy of one's own, built by chained calls: a few elements, links to https only (checked
// and written in normal form, with rel="nofollow" from the standard URL bundle), and a class
// attribute whose value must match a pattern.
#include <iostream>
#include <string>

#include "scourwell/policy.h"

namespace {

// Patterns are RE2 expressions, searched for in the value (anchors are the pattern's own). A
// pattern must outlive every policy that uses it, and is compiled on its first use.
const scourwell::Pattern kClassNames("^(note|warning)( (note|warning))*$");

scourwell::Policy commentPolicy() {
  scourwell::Policy p = scourwell::NewPolicy();
  p.AllowStandardURLs();
  p.AllowElements("p", "em", "strong", "code", "blockquote");
  p.AllowAttrs("href").OnElements("a");
  p.AllowAttrs("class").Matching(kClassNames).OnElements("p");
  return p;
}

}  // namespace

int main() {
  const scourwell::Policy policy = commentPolicy();
  const std::string html =
      "<p class=\"note\">Kept, with its class.</p>\n"
      "<p class=\"big red\">Kept, without the class.</p>\n"
      "<h1>The heading goes, its text stays</h1>\n"
      "<p><a href=\"https://Example.com/x?y=1\">link</a> "
      "<a href=\"javascript:alert(1)\">script link</a> <code>x &lt; y</code></p>\n"
      "<script>never()</script>\n";
  std::cout << policy.SanitizeBytes(html);
  return 0;
}
