// md-tree: reads a Markdown document on standard input, parses it with the core syntax (no
// extensions) and prints the document tree, one node per line (format in tools/tree_dump.h).
// MD_TREE_EXTENSIONS, a number (0x for hex), switches extension bits on, so that the scaling
// checks can time the optional syntax too.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hostproc/args.h"
#include "tarnwick/document.h"
#include "tools/tree_dump.h"

namespace {

constexpr hostproc::Usage kUsage{
    "md-tree", "usage: md-tree [--help | --version] < document.md",
    "Reads a Markdown document on standard input, parses it with the core syntax (no\n"
    "extensions) and prints the document tree on standard output, one node per line as\n"
    "\"Kind: '<Literal>'\" and the kind's fields, indented two spaces per depth.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const int status = hostproc::AnswerArguments(argc, argv, kUsage); status != hostproc::kRun) {
    return status;
  }
  std::string input;
  std::vector<char> chunk(1 << 16);
  for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), stdin)) > 0;)
    input.append(chunk.data(), n);
  tarnwick::Extensions extensions = 0;
  if (const char* bits = std::getenv("MD_TREE_EXTENSIONS"); bits != nullptr) {
    extensions = std::strtoull(bits, nullptr, 0);
  }
  const tarnwick::Document document = tarnwick::Parse(
      std::move(input), {tarnwick::WithNoExtensions(), tarnwick::WithExtensions(extensions)});
  std::string out = tarnwick::dump::Tree(document.Root());
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
