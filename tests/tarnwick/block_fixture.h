// Helpers shared by the block and list tests: the tree the block phase builds (before inline
// parsing, so paragraphs show their raw content) and the tree and HTML of a whole parse.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tarnwick/parser.h"
#include "tools/tree_dump.h"

namespace tarnwick::testing {

// The dump of the tree after the block phase alone.
inline std::string blockTree(std::string_view md) {
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  p->block(md);
  return dump::Tree(p->doc);
}

// The dump of the finished tree.
inline std::string parsedTree(std::string_view md) {
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  return dump::Tree(p->Parse(md));
}

inline std::string html(std::string_view md) {
  return Run(md, {WithNoExtensions()});
}

// `s` escaped as the dump escapes literals, for failure messages.
inline std::string dumpEscaped(std::string_view s) {
  std::string out;
  dump::appendEscaped(out, s);
  return out;
}

// A row of a table of documents and the dump their block phase gives.
struct TreeCase {
  const char* name;
  std::string input;
  std::string tree;  // the dump after the block phase, without the "Document: ''" line
};

inline void expectTrees(const std::vector<TreeCase>& cases) {
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(blockTree(c.input), "Document: ''\n" + c.tree) << "input: " << dumpEscaped(c.input);
  }
}

// How often `what` occurs in `s` (counting overlaps), for counting node kinds in a dump.
inline std::size_t count(std::string_view s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t i = s.find(what); i != std::string_view::npos; i = s.find(what, i + 1))
    ++n;
  return n;
}

}  // namespace tarnwick::testing
