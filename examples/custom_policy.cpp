// A policy of one's own, built by chained calls: a few elements, links checked and written in
// normal form, a class attribute whose value must match a pattern, and every switch; then a
// pattern RE2 rejects, found when the policy is built rather than when a value first needs it.
#include <iostream>
#include <string>

#include "scourwell/policy.h"

namespace {

// Patterns are RE2 expressions, searched for in the value (anchors are the pattern's own). A
// pattern must outlive every policy that uses it, and is compiled on its first use.
const scourwell::Pattern kClassNames("^(note|warning)( (note|warning))*$");
const scourwell::Pattern kBroken("^(note|warning");

scourwell::Policy commentPolicy() {
  scourwell::Policy p = scourwell::NewPolicy();
  p.AllowStandardURLs()  // relative, mailto, http, https; checked; nofollow everywhere...
      .RequireNoFollow(false)
      .RequireNoFollowFullyQualifiedLinks()   // ...now only on links that name a host,
      .AddTargetBlankToFullyQualifiedLinks()  // which open a new page that cannot reach back
      .AddSpaces()                            // a dropped tag leaves a space between words
      .AllowDocType()
      .RequireParseableURLs()
      .AllowRelativeURLs();
  p.AllowElements("p", "em", "strong", "code", "blockquote");
  p.AllowAttrs("href").OnElements("a");
  p.AllowAttrs("class").Matching(kClassNames).OnElements("p");
  return p;
}

}  // namespace

int main() {
  const scourwell::Policy policy = commentPolicy();
  std::cout << "patterns rejected: " << policy.CheckPatterns().size() << "\n";
  const std::string html =
      "<!DOCTYPE html>\n"
      "<p class=\"note\">Kept, with its class.</p>\n"
      "<p class=\"big red\">Kept, without the class.</p>\n"
      "<h1>The heading goes,</h1><h2>its text stays</h2>\n"
      "<p><a href=\"https://Example.com/x?y=1\">away</a> <a href=\"/here\">here</a> "
      "<a href=\"javascript:alert(1)\">script link</a> <code>x &lt; y</code></p>\n"
      "<script>never()</script>\n";
  std::cout << policy.SanitizeBytes(html);

  scourwell::Policy broken = commentPolicy();
  broken.AllowAttrs("class").Matching(kBroken).OnElements("blockquote");
  for (const scourwell::PatternError& e : broken.CheckPatterns()) {
    std::cout << "rejected: " << e.pattern << " (RE2 says why: " << (e.error.empty() ? "no" : "yes")
              << ")\n";
  }
  return 0;
}
