// Markdown to HTML: the engine's one call, and the page function's one call, which also
// sanitises the HTML with the user-generated-content policy.
#include <iostream>
#include <string>

#include "pagewright/page.h"
#include "tarnwick/markdown.h"

int main() {
  const std::string markdown =
      "# Notes\n"
      "\n"
      "Hello *world*, see [the docs](https://example.com/docs \"Docs\").\n"
      "\n"
      "<script>alert(1)</script>\n"
      "\n"
      "[bad](javascript:alert) and <b onclick=\"x()\">bold</b>\n";

  // The engine alone writes whatever HTML the document holds: raw HTML passes through.
  std::cout << "-- tarnwick::Run\n" << tarnwick::Run(markdown, {tarnwick::WithNoExtensions()});

  // The page function renders and sanitises: script, event handlers and unsafe links are gone,
  // and links carry rel="nofollow". The page ends with one line feed of its own.
  std::cout << "-- pagewright::Page\n" << pagewright::Page(markdown);
  return 0;
}
