// The recorded inline scans answer exactly as the plain scans of plain_scans.h do, asked in the
// order a parse asks: the scanner moves forward through a paragraph, and each handler asks about
// a text that starts at its byte (or up to three bytes later) and ends anywhere after. Asked on
// the adversarial families of the pathological tool and on random texts made of the inline
// syntax's pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "inline_fixture.h"
#include "plain_scans.h"
#include "tarnwick/inline.h"
#include "tarnwick/scans.h"

namespace tarnwick {
namespace {

std::string escaped(std::string_view s) {
  std::string out;
  dump::appendEscaped(out, s);
  return out;
}

// A parser holding a few definitions, for the lookups.
std::unique_ptr<Markdown> parserWithDefinitions() {
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  for (std::string_view line : {"[x]: /e\n", "[X]: /d 'T'\n", "[a b]: /s\n", "[\xc3\xa4]: /u\n",
                                "[ab]: /ab\n", "[x\xc3\x84]: /xa\n"})
    isReference(*p, line, 4);
  return p;
}

// Asks the scans of text d (which starts at a in para) one question of a kind drawn at random,
// and checks the answer against the plain scan.
void askOne(Markdown& p, std::string_view para, std::size_t a, std::string_view d,
            const detail::Scans& scans, std::mt19937& rng) {
  std::uniform_int_distribution<std::size_t> at(0, d.size());
  const std::size_t i = at(rng);
  auto before = [&](std::size_t x) { return a + x > 0 ? para[a + x - 1] : '\0'; };
  switch (std::uniform_int_distribution<int>(0, 14)(rng)) {
    case 0: {
      const char b = "]>\n`)"[std::uniform_int_distribution<int>(0, 4)(rng)];
      EXPECT_EQ(scans.find(i, b), plain::find(d, i, b)) << "find " << b << " from " << i;
      break;
    }
    case 1:
      EXPECT_EQ(scans.spaceEnd(i), plain::spaceEnd(d, i)) << "spaceEnd from " << i;
      break;
    case 2: {
      const std::size_t lo = std::uniform_int_distribution<std::size_t>(0, i)(rng);
      EXPECT_EQ(scans.spaceStart(i, lo), plain::spaceStart(d, i, lo))
          << "spaceStart " << i << " down to " << lo;
      break;
    }
    case 3:
      if (i < d.size() && d[i] == ' ') {
        EXPECT_EQ(scans.spaceRunEnd(i), plain::spaceRunEnd(d, i)) << "spaceRunEnd " << i;
      }
      break;
    case 4:
      EXPECT_EQ(scans.destinationStop(i), plain::destinationStop(d, i)) << "destination " << i;
      break;
    case 5:
      EXPECT_EQ(scans.titleStop(i), plain::titleStop(d, i)) << "title " << i;
      break;
    case 6:
      EXPECT_EQ(scans.angleStop(i), plain::angleStop(d, i)) << "angle " << i;
      break;
    case 7:
      if (i >= 2) {
        EXPECT_EQ(scans.commentEnd(i), plain::commentEnd(d, i)) << "comment " << i;
      }
      break;
    case 8:
      EXPECT_EQ(scans.linkTextEnd(), plain::linkTextEnd(d)) << "link text";
      break;
    case 9:
      if (d[0] == '`') {
        const std::size_t nb = scans.backtickRun();
        ASSERT_EQ(nb, plain::backtickRun(d));
        EXPECT_EQ(scans.backtickCloser(nb), plain::backtickCloser(d, nb)) << "backticks " << nb;
      }
      break;
    case 10:
    case 11: {
      // Searches start after a delimiter, never after a backslash.
      const char c = i % 2 == 0 ? '*' : '_';
      if (before(i) != '\\') {
        EXPECT_EQ(scans.emphasisCloser(i, c), plain::emphasisCloser(d, i, c))
            << "closer " << c << i;
      }
      break;
    }
    case 12: {
      const char c = i % 2 == 0 ? '*' : '_';
      if (before(0) != '\\') {
        EXPECT_EQ(scans.doubleCloser(c), plain::doubleCloser(d, c)) << c;
      }
      break;
    }
    case 13:
    case 14: {
      // A lookup's text starts after a bracket and ends at one (or at a text end, which is a
      // delimiter), so never inside a multi-byte character.
      const std::size_t e = std::uniform_int_distribution<std::size_t>(i, d.size())(rng);
      auto ascii = [&](std::size_t x) {
        return a + x >= para.size() || static_cast<unsigned char>(para[a + x]) < 0x80;
      };
      if (i == 0 || !ascii(i - 1) || !ascii(e)) break;
      const reference* text = getRef(p, plain::linkTextKey(d, i, e));
      EXPECT_EQ(scans.lookupText(i, e), text) << "text " << i << " to " << e;
      const reference* label = getRef(p, d.substr(i, e - i));
      EXPECT_EQ(scans.lookupLabel(i, e), label) << "label " << i << " to " << e;
      break;
    }
  }
}

// Walks a scanner through para and asks questions as handlers would.
void expectPlainAnswers(std::string_view para, std::mt19937& rng) {
  if (para.empty()) return;
  std::unique_ptr<Markdown> p = parserWithDefinitions();
  const detail::RememberedParagraph remembered(*p, para);
  std::bernoulli_distribution handler(0.4);
  for (std::size_t s = 0; s < para.size(); ++s) {
    if (!handler(rng)) continue;
    const std::size_t a =
        std::min(s + std::uniform_int_distribution<std::size_t>(0, 3)(rng), para.size() - 1);
    const std::size_t e = std::bernoulli_distribution(0.5)(rng)
                              ? para.size()
                              : std::uniform_int_distribution<std::size_t>(a + 1, para.size())(rng);
    const std::string_view d = para.substr(a, e - a);
    const detail::Scans scans(*p, d);
    for (int k = 0; k < 3; ++k)
      askOne(*p, para, a, d, scans, rng);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "paragraph '" << escaped(para) << "', text from " << a << " to " << e;
      return;
    }
  }
}

struct FamilyInput {
  std::string name;
  std::string bytes;
};

// The inputs of the pathological tool's families at the sizes given, made by one run of the
// tool's generators; empty when the tool cannot run.
std::vector<FamilyInput> families(const std::vector<std::string>& names,
                                  const std::vector<int>& sizes) {
  std::string list, ns;
  for (const std::string& n : names)
    list += "'" + n + "',";
  for (int n : sizes)
    ns += std::to_string(n) + ",";
  const std::string script =
      "import sys; sys.path.insert(0, sys.argv[1]); import pathological as p\n"
      "for f in [" +
      list +
      "]:\n"
      "  for n in [" +
      ns +
      "]:\n"
      "    b = p.FAMILIES[f].build(n)\n"
      "    sys.stdout.buffer.write(('%s %d %d\\n' % (f, n, len(b))).encode() + b)\n";
  const std::string tools = std::string(PW_TESTDATA_DIR) + "/../tools";
  const std::string cmd = "python3 -c \"" + script + "\" '" + tools + "' 2>/dev/null";
  std::vector<FamilyInput> out;
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  std::string all;
  char buf[1 << 16];
  for (std::size_t got; (got = fread(buf, 1, sizeof buf, f)) > 0;)
    all.append(buf, got);
  if (pclose(f) != 0) return {};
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
                                                   {64, 700, 2000});
  if (inputs.empty()) GTEST_SKIP() << "the pathological tool is not available";
  EXPECT_EQ(inputs.size(), 60u);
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
  for (int i = 0; i < 6000 && !HasFailure(); ++i)
    expectPlainAnswers(randomText(rng, length(rng)), rng);
  for (int i = 0; i < 40 && !HasFailure(); ++i)
    expectPlainAnswers(randomText(rng, 2000), rng);
}

TEST(InlineScans, PlainAnswersOnRandomBytes) {
  std::mt19937 rng(7);
  const std::string_view alphabet = "*_`[]()<>!^\\&#;:'\" \n\t-@/.aAxX";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(1, 120);
  for (int i = 0; i < 6000 && !HasFailure(); ++i) {
    std::string md;
    for (std::size_t n = length(rng); n > 0; --n)
      md += alphabet[pick(rng)];
    expectPlainAnswers(md, rng);
  }
}

TEST(InlineScans, HandlersOutsideAParseKeepRecordsOfTheirOwn) {
  // A handler called directly, with no paragraph being parsed, must not use stale records.
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  p->Parse("[a](b `c` *d*");
  const std::string other = "[x](/y)";
  InlineResult r = link(*p, other, 0);
  EXPECT_EQ(r.consumed, other.size());
  ASSERT_NE(r.node, nullptr);
  EXPECT_EQ(r.node->Destination, "/y");
}

}  // namespace
}  // namespace tarnwick
