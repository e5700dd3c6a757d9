// Renders its argument with the engine alone and counts the tree's nodes.
#include <cstdio>
#include <string>

#include "pagewright_keywarden/version.h"
#include "tarnwick/document.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int nodes = 0;
  tarnwick::Parse(argv[1]).Walk([&](tarnwick::Node*, bool entering) {
    nodes += entering ? 1 : 0;
    return tarnwick::WalkNext;
  });
  const std::string html = tarnwick::Run(argv[1], {tarnwick::WithNoExtensions()});
  std::printf("%s|%d|%s", pwversion::kVersion, nodes, html.c_str());
  return 0;
}
