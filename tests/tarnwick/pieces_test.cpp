// RunInPieces: the pieces joined must be Run's output for every shape of document, above all
// for lists that are written as tight and then cut back when an item shows they are loose; and
// a long document of ordinary blocks must go out in pieces far smaller than its output.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tarnwick/html.h"
#include "tarnwick/markdown.h"

namespace tarnwick {
namespace {

// The pieces handed over, then the rest.
std::vector<std::string> pieces(std::string_view doc, const std::vector<Option>& opts,
                                std::size_t minPiece = kOutputPiece) {
  std::vector<std::string> out;
  std::string rest = RunInPieces(
      doc, opts, [&out](std::string_view piece) { out.emplace_back(piece); }, minPiece);
  out.push_back(std::move(rest));
  return out;
}

std::string joined(const std::vector<std::string>& ps) {
  std::string all;
  for (const std::string& p : ps)
    all += p;
  return all;
}

std::string repeat(std::string_view s, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i)
    out += s;
  return out;
}

TEST(RunInPieces, JoinedPiecesAreRunsOutput) {
  struct Shape {
    std::string doc;
    bool streams;  // whether its output must go out in many small pieces
  };
  const std::string para = "A paragraph with *emphasis* and a [link](/u).\n\n";
  const std::vector<Shape> shapes = {
      {repeat(para, 2000), true},
      {repeat("*a* [b](/c) `d` ", 20000), true},            // one long paragraph
      {repeat("> " + para, 2000), true},                    // one long quote
      {"[r]: /x\n\n" + repeat("[r] " + para, 2000), true},  // read whole before it is written
      {repeat("- a\n\n", 8000), true},                      // loose from the start
      {"- a\n" + repeat("- b\n\n", 8000), true},            // turns loose at the second item
      // Tight for far longer than a piece, then loose: the items written so far are cut.
      {repeat("- a *b*\n", 8000) + "\n- c\n", false},
      {repeat("1. a\n   - b\n", 4000) + "   - c\n\n     d\n", false},  // a nested list turns
      {repeat("> - a\n", 8000) + ">\n> - b\n\nafter\n", false},
      {repeat(para, 1000) + repeat("- a\n", 8000) + "\n- c\n" + repeat(para, 1000), true},
      {repeat("- a\n  > " + para, 1000), false},
      {"", false},
      {"x", false},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.doc.substr(0, 40));
    const std::string want = tarnwick::Run(s.doc, {WithNoExtensions()});
    const std::vector<std::string> got = pieces(s.doc, {WithNoExtensions()});
    ASSERT_EQ(joined(got), want);
    EXPECT_TRUE(std::none_of(got.begin(), got.end() - 1, [](const auto& p) { return p.empty(); }));
    std::size_t largest = 0;
    for (const std::string& p : got)
      largest = std::max(largest, p.size());
    if (s.streams) {
      EXPECT_LT(largest, want.size() / 4) << got.size() << " pieces";
    }
    EXPECT_EQ(joined(pieces(s.doc, {WithNoExtensions()}, 1)), want) << "as soon as final";
  }
}

// Handing over whenever anything is final, on documents of every block construct nested in
// every way: a piece handed over too early shows as output that a list cut back.
TEST(RunInPieces, OutputHandedOverAsSoonAsFinalIsRunsOutput) {
  const char* parts[] = {"* ",  "> ",  "1. ",   "    ",   "  ",        "\n",  "\n\n", "a",
                         "# h", "---", "<div>", "</div>", "[r]: /u\n", "b\n", "- "};
  unsigned seed = 31337;
  for (int d = 0; d < 2000; ++d) {
    std::string doc;
    for (int i = 0; i < 80; ++i) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t pick = (seed >> 16) % (sizeof parts / sizeof *parts);
      if (pick == 12 && d % 4 != 0) continue;  // mostly without definitions: read as it goes
      doc += parts[pick];
    }
    ASSERT_EQ(joined(pieces(doc, {WithNoExtensions()}, 1)),
              tarnwick::Run(doc, {WithNoExtensions()}))
        << doc;
  }
}

// A renderer of its own may read back what it wrote: all its output comes back as the rest.
class LengthRenderer : public Renderer {
 public:
  void RenderHeader(std::string&, Node*) override {}
  void RenderFooter(std::string& w, Node*) override { w += std::to_string(w.size()); }
  WalkStatus RenderNode(std::string& w, Node*, bool entering) override {
    w += entering ? std::string(100, '+') : "-";
    return WalkNext;
  }
};

TEST(RunInPieces, OtherRenderersKeepAllTheirOutput) {
  const std::string doc = repeat("a\n\n", 5000);
  const std::vector<Option> opts = {WithRenderer(std::make_shared<LengthRenderer>())};
  const std::vector<std::string> got = pieces(doc, opts);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], tarnwick::Run(doc, opts));
}

}  // namespace
}  // namespace tarnwick
