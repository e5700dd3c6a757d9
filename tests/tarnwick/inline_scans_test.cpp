// The recorded inline scans answer exactly as the plain scans of plain_scans.h do, asked in the
// order a parse asks (scan_probe.h), on the adversarial families (tests/e2e/pathological) and on
// random texts made of the inline syntax's pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "inline_fixture.h"
#include "scan_probe.h"
#include "tarnwick/inline.h"

namespace tarnwick {
namespace {

// Hands paragraphs to probe::mismatch, which returns an empty string when the recorded and plain
// scans agree, and fails with the escaped paragraph otherwise. The paragraphs come from Python
// generators run as a child process, from random joins of syntax pieces and from random single
// characters. Each of these tests seeds one generator with a constant and uses it both to make
// texts and to choose probes, so a failing run repeats, but an added draw changes everything after
// it. The last test instead calls a handler directly on a parser that has already parsed
// something.
std::string escaped(std::string_view s) {
  std::string out;
  dump::appendEscaped(out, s);
  return out;
}

// Probes para as a parse would, recorded with 32-bit and with 64-bit positions; every answer of
// the recorded scans must be the plain one.
void expectPlainAnswers(std::string_view para, std::mt19937& rng) {
  // Both bounds are included, and lo must not exceed hi. The generator is captured by reference,
  // so the narrow and wide passes draw different choices.
  auto pick = [&rng](std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
  };
  for (const bool wide : {false, true}) {
    const std::string m = probe::mismatch(para, pick, wide);
    EXPECT_EQ(m, "") << (wide ? "wide" : "narrow") << " positions, paragraph '" << escaped(para)
                     << "'";
  }
}

struct FamilyInput {
  // Holds the whole header line, made of family, size and byte count, which then serves as the
  // trace text of a failure.
  std::string name;
  std::string bytes;
};

// The inputs of the adversarial families at the sizes given, made by one run of their
// generators; empty when they cannot run.
std::vector<FamilyInput> families(const std::vector<std::string>& names,
                                  const std::vector<int>& sizes) {
  // Names go into the Python source unescaped, inside single quotes within a double-quoted shell
  // argument, so they must contain neither kind of quote. Python accepts the trailing commas.
  std::string list, ns;
  for (const std::string& n : names)
    list += "'" + n + "',";
  for (int n : sizes)
    ns += std::to_string(n) + ",";
  // Each input is written as a header line followed by its raw bytes. The byte count in the header
  // is needed because the bytes may contain line feeds themselves.
  const std::string script =
      "import sys; sys.path.insert(0, sys.argv[1]); import families as p\n"
      "for f in [" +
      list +
      "]:\n"
      "  for n in [" +
      ns +
      "]:\n"
      "    b = p.FAMILIES[f].build(n)\n"
      "    sys.stdout.buffer.write(('%s %d %d\\n' % (f, n, len(b))).encode() + b)\n";
  // With python3 -c, the first argument after the script is sys.argv[1], which the script puts on
  // the import path to find the families module.
  const std::string tools = std::string(PW_SOURCE_DIR) + "/tests/e2e/pathological";
  const std::string cmd = "python3 -c \"" + script + "\" '" + tools + "' 2>/dev/null";
  std::vector<FamilyInput> out;
  // popen starts a shell, so a missing python3 does not give a null pointer here; it shows up as a
  // nonzero status from pclose.
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  std::string all;
  char buf[1 << 16];
  // Reads to the end of the pipe before pclose, since closing early could cut the child off in the
  // middle of a write.
  for (std::size_t got; (got = fread(buf, 1, sizeof buf, f)) > 0;)
    all.append(buf, got);
  // A nonzero status discards whatever was read, so a partial set of inputs is never returned.
  if (pclose(f) != 0) return {};
  // Steps by the stated length instead of searching for a separator. With the header "f 64 70" at
  // 0, eol is 7, the bytes run from 8 to 77 and the next header starts at 78.
  for (std::size_t i = 0; i < all.size();) {
    const std::size_t eol = all.find('\n', i);
    if (eol == std::string::npos) return {};
    const std::string header = all.substr(i, eol - i);
    const std::size_t len = std::stoul(header.substr(header.rfind(' ') + 1));
    out.push_back({header, all.substr(eol + 1, len)});
    i = eol + 1 + len;
  }
  return out;
}

TEST(InlineScans, PlainAnswersOnThePathologicalFamilies) {
  // Twenty families at four sizes give the 80 inputs expected below.
  const std::vector<FamilyInput> inputs = families({"baseline_mixed",
                                                    "nested_strong_emph",
                                                    "link_openers_no_closers",
                                                    "link_openers_emph_closers",
                                                    "unclosed_link_dest",
                                                    "image_bracket_soup",
                                                    "nested_brackets",
                                                    "backtick_ladder",
                                                    "unclosed_comment",
                                                    "many_references",
                                                    "ref_instantiations",
                                                    "backtick_run",
                                                    "space_run",
                                                    "caret_bracket",
                                                    "emph_bracket_fallback",
                                                    "unclosed_angle",
                                                    "ref_def_near_miss",
                                                    "link_nesting_limit",
                                                    "many_text_nodes",
                                                    "entity_long_name"},
                                                   {64, 700, 2000, 6000});
  // Must stop the test here: with no inputs the loop below would check nothing and pass.
  ASSERT_FALSE(inputs.empty()) << "the family generators did not run";
  EXPECT_EQ(inputs.size(), 80u);
  std::mt19937 rng(5);
  for (const FamilyInput& in : inputs) {
    SCOPED_TRACE(in.name);
    expectPlainAnswers(in.bytes, rng);
  }
}

// Pieces of inline syntax, joined at random: the shapes where remembered scans could go wrong
// (shared closers, nested texts, escapes before openers, unclosed stretches).
const char* const kPieces[] = {
    "*",
    "**",
    "***",
    "_",
    "__",
    "~",
    "~~",
    "`",
    "``",
    "[",
    "]",
    "](/u)",
    "](",
    ")",
    "(",
    "![",
    "^[",
    "^",
    "[x]",
    "[x][]",
    "[]",
    "\\",
    "\\\\",
    "\\[",
    "\\*",
    "\\`",
    "<",
    ">",
    "<a>",
    "<!--",
    "-->",
    "<ab:",
    "<a@b>",
    "@",
    "'",
    "\"",
    " ",
    "  ",
    "\n",
    "  \n",
    "\t",
    "a",
    "b",
    "X",
    "&amp;",
    "&",
    ";",
    "\xc3\x84",
    "\xff",
    ":",
    " 't'",
    "(t)",
    "[X]: /d 'T'\n",
    "\n[x]: /e\n",
    "[x\n]",
    "[ab]",
    "[AB]",
    "[\xc3\xa4]",
    "[\xc3\x84]",
    "\n[a b]: /s\n",
    "[a \nb]",
    "[a\nb]",
    "[A  \nb]",
    "[a b][]",
    "[c][A\nB]",
};

// Every table entry is equally likely, and neighbours may fuse into new syntax, such as * followed
// by ** reading as a run of three.
std::string randomText(std::mt19937& rng, std::size_t pieces) {
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::string md;
  for (std::size_t i = 0; i < pieces; ++i)
    md += kPieces[pick(rng)];
  return md;
}

TEST(InlineScans, PlainAnswersOnRandomPieces) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<std::size_t> length(1, 60);
  // Stops at the first text that fails, so the log shows one case instead of thousands. The length
  // is drawn before randomText starts, which keeps the order of draws fixed.
  for (int i = 0; i < 6000 && !HasFailure(); ++i)
    expectPlainAnswers(randomText(rng, length(rng)), rng);
  // Fewer but much longer texts, giving openers and closers room to lie far apart.
  for (int i = 0; i < 40 && !HasFailure(); ++i)
    expectPlainAnswers(randomText(rng, 2000), rng);
}

TEST(InlineScans, PlainAnswersOnRandomBytes) {
  std::mt19937 rng(7);
  // Single characters reach malformed sequences that the ready-made pieces rarely form. Both cases
  // of a and x are included, so letters can differ by case alone.
  const std::string_view alphabet = "*_`[]()<>!^\\&#;:'\" \n\t-@/.aAxX";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(1, 120);
  for (int i = 0; i < 6000 && !HasFailure(); ++i) {
    std::string md;
    // The length is drawn once, when the loop starts, and n then counts down.
    for (std::size_t n = length(rng); n > 0; --n)
      md += alphabet[pick(rng)];
    expectPlainAnswers(md, rng);
  }
}

TEST(InlineScans, HandlersOutsideAParseKeepRecordsOfTheirOwn) {
  // A handler called directly, with no paragraph being parsed, must not use stale records.
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  // This paragraph has no closing parenthesis, so an answer remembered from it would deny the link
  // below, whose parenthesis is at offset 6.
  p->Parse("[a](b `c` *d*");
  const std::string other = "[x](/y)";
  InlineResult r = link(*p, other, 0);
  EXPECT_EQ(r.consumed, other.size());
  // Has to be an ASSERT, because the next line dereferences the node.
  ASSERT_NE(r.node, nullptr);
  EXPECT_EQ(r.node->Destination(), "/y");
}

}  // namespace
}  // namespace tarnwick
