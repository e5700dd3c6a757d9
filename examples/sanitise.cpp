// Sanitising HTML from anywhere (not only the engine's) with the user-generated-content policy.
#include <iostream>
#include <string>

#include "scourwell/policies.h"

int main() {
  const std::string html =
      "<p class=\"x\" title=\"greeting\">Hi <a href=\"HTTPS://example.com/a%7eb\">there</a></p>\n"
      "<img src=\"/logo.png\" alt=\"logo\" onerror=\"steal()\">\n"
      "<iframe src=\"https://evil.example\"></iframe><style>p{}</style>\n"
      "<table><tr><td colspan=\"2\" style=\"color:red\">cell</td></tr></table>\n";

  // A policy is a plain value: make it once and use it for any number of texts.
  const scourwell::Policy policy = scourwell::UGCPolicy();
  std::cout << policy.SanitizeBytes(html);
  return 0;
}
