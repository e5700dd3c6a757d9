// Renders and sanitises the Markdown given as its argument, and prints the library version.
#include <cstdio>
#include <string>

#include "pagewright_keywarden/version.h"
#include "scourwell/policies.h"
#include "tarnwick/markdown.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string html = tarnwick::Run(argv[1], {tarnwick::WithNoExtensions()});
  std::string safe = scourwell::UGCPolicy().SanitizeBytes(html);
  std::printf("%s|%s", pwversion::kVersion, safe.c_str());
  return 0;
}
