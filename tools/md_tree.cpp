// md-tree: reads a Markdown document on standard input, parses it with the core syntax (no
// extensions) and prints the document tree, one node per line (format in tools/tree_dump.h).
#include <cstdio>
#include <string>
#include <vector>

#include "tarnwick/parser.h"
#include "tools/tree_dump.h"

int main() {
  std::string input;
  std::vector<char> chunk(1 << 16);
  for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), stdin)) > 0;)
    input.append(chunk.data(), n);
  std::unique_ptr<tarnwick::Markdown> p = tarnwick::New({tarnwick::WithNoExtensions()});
  std::string out = tarnwick::dump::Tree(p->Parse(input));
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
