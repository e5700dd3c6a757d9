// md-tree: reads a Markdown document on standard input, parses it with the core syntax (no
// extensions) and prints the document tree, one node per line (format in tools/tree_dump.h).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tarnwick/document.h"
#include "tools/tree_dump.h"

int main() {
  std::string input;
  std::vector<char> chunk(1 << 16);
  for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), stdin)) > 0;)
    input.append(chunk.data(), n);
  const tarnwick::Document document =
      tarnwick::Parse(std::move(input), {tarnwick::WithNoExtensions()});
  std::string out = tarnwick::dump::Tree(document.Root());
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
