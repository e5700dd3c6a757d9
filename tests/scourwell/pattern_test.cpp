// The value patterns: their RE2 semantics on the values that matter, the ASCII matchers held
// to RE2's answers over generated values, and compilation on first use only.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bytewise/ascii.h"
#include "scourwell/policies.h"
#include "scourwell/sanitize.h"

namespace scourwell {
namespace {

// Every pattern the UGC policy uses, named or not (each named pattern is among them).
std::vector<const Pattern*> ugcPatterns() {
  // The policy dies when this function returns, while the collected pointers go on to callers, so
  // this relies on patterns being objects that outlive the policies naming them.
  const Policy p = UGCPolicy();
  // Keyed by address: a pattern shared by several attributes counts once, while two separate
  // objects with equal sources would count twice.
  std::set<const Pattern*> seen;
  for (const auto& [attr, rule] : p.globalAttrs)
    seen.insert(rule.regexp);
  for (const auto& [el, rule] : p.elsAndAttrs) {
    for (const auto& [attr, attrRule] : rule.attrs)
      seen.insert(attrRule.regexp);
  }
  // A rule without a pattern holds null. It goes out here because callers dereference each pointer
  // they get.
  seen.erase(nullptr);
  return {seen.begin(), seen.end()};
}

const Pattern& globalPattern(const char* attr) {
  // The temporary policy is gone after this statement; the reference stays usable because the rule
  // points at a pattern it does not hold inside itself. An unknown name makes at() throw, which
  // fails the test.
  return *UGCPolicy().globalAttrs.at(attr).regexp;
}

const Pattern& elementPattern(const char* el, const char* attr) {
  return *UGCPolicy().elsAndAttrs.at(el).attrs.at(attr).regexp;
}

TEST(Patterns, AllCompileAndNamedOnesAreUsed) {
  const std::vector<const Pattern*> all = ugcPatterns();
  // The eleven named patterns below and nine that are reached through attributes alone. A policy
  // change that adds or drops a pattern must change this number, and a new pattern should get
  // seeds further down.
  EXPECT_EQ(all.size(), 20u);
  for (const Pattern* p :
       {&CellAlign, &CellVerticalAlign, &Direction, &ImageAlign, &Integer, &ISO8601, &ListType,
        &SpaceSeparatedTokens, &Number, &NumberOrPercent, &Paragraph}) {
    EXPECT_NE(std::find(all.begin(), all.end(), p), all.end()) << p->Source();
  }
  for (const Pattern* p : all) {
    // Asking for Compiled() compiles the pattern for the rest of this process, which is why the
    // test of first use at the end needs a process of its own.
    EXPECT_TRUE(p->Compiled().ok()) << p->Source() << ": " << p->Compiled().error();
    EXPECT_TRUE(p->HasASCIIMatcher()) << p->Source();
  }
}

// Expectations for one pattern. Each value is put to both Match and MatchRE2, so a row fixes what
// the pattern means as well as the agreement of the two paths.
struct valueCase {
  const Pattern* pattern;
  std::vector<std::string> accepts;
  std::vector<std::string> rejects;
};

TEST(Patterns, Values) {
  // Unanchored patterns need to match just a part of the value: lang takes "1ab2" for its "ab" but
  // refuses "e-1", which has no two adjacent letters, and scope finds "row" inside "barrow". In
  // the Paragraph row one literal is split before "b", since a hex escape runs on over any hex
  // digits that follow and would take the "b" too.
  const valueCase cases[] = {
      {&globalPattern("lang"), {"en", "en-GB", "1ab2", "\xC3\xA9th"}, {"", "e", "12", "e-1"}},
      {&globalPattern("id"), {"a b", "-", "x$", "\xC3\xA9:"}, {"", "$%", " ", "\xC3\xA9"}},
      {&elementPattern("td", "nowrap"), {"", "nowrap", "no", "\xFF"}, {}},
      {&elementPattern("td", "scope"), {"row", "COLGROUP", "barrow", "\xC3\xA9row"}, {"", "ro w"}},
      {&Integer, {"0", "12"}, {"", "12\n", "\n12", "-1", "\xD9\xA1"}},
      {&Paragraph,
       {"", "Fig. 1 (left)", "a\tb\r\n", "[x]!\\/,'_-", "\xC3\xA9t\xC3\xA9 \xD9\xA1"},
       {"a:b", "a;b", "a?", "\"", "<", ">", "&", "a\vb",
        "a\xC2\xA0"
        "b",
        "a\xFF", "#"}},
      {&Number, {".5", "+1", "1e5", "-0.25E-3", "5"}, {"5.", "1,5", "", "e5", "1e", "+", "1.5.5"}},
      {&NumberOrPercent, {"50%", "0"}, {"50.5", "50px", "%", "50%%", ""}},
      {&ListType, {"CIRCLE", "i", "A", "1", "Disc"}, {"ii", "b", "2", "circle\n", ""}},
      // Unicode simple case folding: U+017F LONG S folds to s.
      {&ListType, {"\xC5\xBFquare"}, {}},
      {&Direction, {"rtl", "LTR"}, {"auto", "rtl ", ""}},
      {&CellAlign, {"center", "Char"}, {"middle", "centre"}},
      {&CellVerticalAlign, {"baseline", "TOP"}, {"center"}},
      {&ImageAlign, {"absmiddle", "TextTop"}, {"center"}},
      {&SpaceSeparatedTokens, {"a b", "tag_1 x-y", "\xC3\xA9t\xC3\xA9"}, {"", "a,b", "a\vb"}},
      {&ISO8601,
       {"2024", "2024-01", "2024-01-02", "2024-01-02T10:20", "2024-01-02 10:20:30",
        "2024-01-02T10:20:30.123456Z", "2024-01-02T10:20:30+01:00", "2024-01-02T10:20:30,5",
        "2024-01-02T10:20x9Z-05:00",
        // The fraction's "." takes the "+" here, and "0100" are its digits.
        "2024-01-02T10:20:30+0100"},
       {"24", "2024-1", "2024-01-02T", "2024-01-02T10", "2024-01-02T10:20:30.1234567",
        "2024-01-02T10:20\n5", "2024-01-02T10:20:30+01:0", "2024-01-02T10:20:30ZZ"}},
      {&elementPattern("details", "open"), {"", "open", "OPEN"}, {"closed", "open "}},
      {&elementPattern("map", "name"), {"m", "m_1-x", "\xC3\xA9"}, {"", "a b", "#m"}},
      {&elementPattern("area", "coords"), {"1,2", "10,20,30"}, {"1", "1,", ",1", "1,,2", "1, 2"}},
      {&elementPattern("area", "shape"), {"RECT", "poly", "default"}, {"square", ""}},
      {&elementPattern("img", "usemap"), {"#m", "#Map_1", "#\xC3\xA9"}, {"m", "#", "#a b"}},
  };
  for (const valueCase& c : cases) {
    for (const std::string& v : c.accepts) {
      EXPECT_TRUE(c.pattern->Match(v)) << c.pattern->Source() << " should accept [" << v << "]";
      EXPECT_TRUE(c.pattern->MatchRE2(v)) << c.pattern->Source() << " RE2 [" << v << "]";
    }
    for (const std::string& v : c.rejects) {
      EXPECT_FALSE(c.pattern->Match(v)) << c.pattern->Source() << " should reject [" << v << "]";
      EXPECT_FALSE(c.pattern->MatchRE2(v)) << c.pattern->Source() << " RE2 [" << v << "]";
    }
  }
}

// Values each pattern accepts, as seeds for mutation, so that generated values land on both
// sides of every pattern's boundary.
const std::map<std::string_view, std::vector<std::string>>& seeds() {
  // Allocated once and never freed, so the references handed out stay valid through shutdown. A
  // key must equal the pattern's source byte for byte.
  static const auto* s = new std::map<std::string_view, std::vector<std::string>>{
      {CellAlign.Source(), {"center", "Justify", "char"}},
      {CellVerticalAlign.Source(), {"baseline", "top"}},
      {Direction.Source(), {"rtl", "LTR"}},
      {ImageAlign.Source(), {"absmiddle", "top", "texttop"}},
      {Integer.Source(), {"0", "123"}},
      {ISO8601.Source(),
       {"2024", "2024-01-02", "2024-01-02T10:20", "2024-01-02 10:20:30.123456Z+01:00",
        "2024-01-02T10:20:30-05:00", "2024-01-02T10:20Z", "2024-01-02T10:20:30:40"}},
      {ListType.Source(), {"circle", "a", "I", "1", "square"}},
      {SpaceSeparatedTokens.Source(), {"a b_c-d", "x\ty"}},
      {Number.Source(), {"-1.5e+10", ".5", "7", "3.25E2"}},
      {NumberOrPercent.Source(), {"50%", "7"}},
      {Paragraph.Source(), {"Fig. 1 (left)", "it's [x]!", "a\\b/c"}},
      {"[a-zA-Z]{2,20}", {"en-GB", "fr"}},
      {R"([a-zA-Z0-9\:\-_\.]+)", {"a:b", "x"}},
      {"(?i)(?:row|col)(?:group)?", {"rowgroup", "col"}},
      {"(?i)|nowrap", {"nowrap", ""}},
      {"(?i)^(|open)$", {"open", ""}},
      {R"(^([\p{L}\p{N}_-]+)$)", {"m_1", "x-y"}},
      {"^([0-9]+,)+[0-9]+$", {"1,2,3", "10,20"}},
      {"(?i)^(default|circle|rect|poly)$", {"poly", "default"}},
      {R"((?i)^#[\p{L}\p{N}_-]+$)", {"#map", "#m-1"}},
  };
  return *s;
}

// ASCII bytes that the pattern names, the characters its classes are built from, and a few
// others that no pattern names.
std::string alphabetOf(std::string_view source) {
  // The set removes repeats and fixes the order, so an index drawn from the generator picks the
  // same character in each run. The list below keeps the result from being empty, which pick()
  // needs.
  std::set<char> chars(source.begin(), source.end());
  for (char c : std::string_view("aZ09 \t\n\r\f\v.:,;-+_%#/\\'\"<>&!()[]{}?*$@~^|`=x")) {
    chars.insert(c);
  }
  return {chars.begin(), chars.end()};
}

// Runs of letters and digits in the source: the words of its alternatives.
std::vector<std::string> wordsOf(std::string_view source) {
  std::vector<std::string> words;
  std::string w;
  for (char c : source) {
    // For "(?i)(?:row|col)(?:group)?" this gives "i", "row", "col" and "group". Pieces of syntax
    // such as the "i" are harmless, being just more input to compare on.
    if (bytewise::IsAlnum(c)) {
      w += c;
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  // A source can end inside a word: without this last step "(?i)|nowrap" would lose "nowrap".
  if (!w.empty()) words.push_back(w);
  return words;
}

// Makes test values for one pattern from its alphabet, words and seeds. The calls share one random
// engine, and edges() draws from it through flipCase, so the values next() gives depend on the
// calls made before it.
class generator {
 public:
  explicit generator(const Pattern& p)
      : alphabet_(alphabetOf(p.Source())), words_(wordsOf(p.Source())) {
    // A source missing from the table is no error: seeds_ stays empty and next() builds its values
    // from words and single characters.
    auto it = seeds().find(p.Source());
    if (it != seeds().end()) seeds_ = it->second;
  }

  // Fixed edge values: the empty value, each word and seed alone and with line feeds around.
  std::vector<std::string> edges() {
    std::vector<std::string> out = {"", "\n", " "};
    std::vector<std::string> base = words_;
    base.insert(base.end(), seeds_.begin(), seeds_.end());
    for (const std::string& b : base) {
      // The line feeds probe the anchors: some regex dialects let "$" match before a final line
      // feed, but here "12\n" is not an integer. Doubling probes patterns that take one word, as
      // "ii" does for a list type.
      for (const std::string& v : {b, b + "\n", "\n" + b, b + " ", b + b, flipCase(b)}) {
        out.push_back(v);
      }
    }
    for (char c : alphabet_)
      out.push_back(std::string(1, c));
    return out;
  }

  std::string next() {
    // With seeds at hand, about two values in three are near misses of an accepted one; purely
    // random strings would seldom get as far as the end of a date.
    if (!seeds_.empty() && pick(3) != 0) return mutate(seeds_[pick(seeds_.size())]);
    std::string v;
    // Zero to six parts, so the empty value turns up here too.
    const std::size_t parts = pick(7);
    for (std::size_t i = 0; i < parts; ++i) {
      if (!words_.empty() && pick(2) == 0) {
        const std::string& w = words_[pick(words_.size())];
        v += pick(3) == 0 ? flipCase(w) : w;
      } else {
        v += alphabet_[pick(alphabet_.size())];
      }
    }
    return v;
  }

 private:
  std::size_t pick(std::size_t n) {
    // The range is inclusive, hence n - 1. n must be at least 1: zero would wrap to the largest
    // size and give an index far outside any list, so callers test for emptiness first.
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

  std::string flipCase(std::string s) {
    for (char& c : s) {
      // Each letter changes with chance one half, giving mixed case such as "rOw" for the
      // case-insensitive patterns. The result may equal the input.
      if (bytewise::IsAlpha(c) && pick(2) == 0)
        c = bytewise::IsUpper(c) ? bytewise::ToLower(c) : bytewise::ToUpper(c);
    }
    return s;
  }

  std::string mutate(std::string v) {
    const std::size_t edits = 1 + pick(3);
    for (std::size_t e = 0; e < edits; ++e) {
      // The position may be one past the end, which lets an insertion append. Erasing and
      // replacing have no byte there, so they test for it and leave the value as it is.
      const std::size_t at = pick(v.size() + 1);
      const char c = alphabet_[pick(alphabet_.size())];
      switch (pick(5)) {
        case 0:
          v.insert(v.begin() + at, c);
          break;
        case 1:
          if (at < v.size()) v.erase(at, 1);
          break;
        case 2:
          if (at < v.size()) v[at] = c;
          break;
        case 3:
          // Repeats the tail: "2024" with at = 2 becomes "202424". At the end position nothing is
          // added.
          v += v.substr(at);
          break;
        default:
          v = flipCase(v);
          break;
      }
    }
    return v;
  }

  std::string alphabet_;
  std::vector<std::string> words_;
  std::vector<std::string> seeds_;
  // The fixed seed makes a failure repeatable, and each pattern's generator starts from the same
  // state.
  std::mt19937 rng_{20240611};
};

TEST(Patterns, ASCIIMatchersAgreeWithRE2) {
  constexpr int kGenerated = 20000;
  for (const Pattern* p : ugcPatterns()) {
    SCOPED_TRACE(p->Source());
    generator gen(*p);
    int accepted = 0;
    int rejected = 0;
    auto check = [&](const std::string& v) {
      const bool want = p->MatchRE2(v);
      // A fatal assertion leaves just this lambda, so after a mismatch the loops go on to the next
      // value and the failed one is not counted.
      ASSERT_EQ(p->Match(v), want) << "value [" << v << "]";
      (want ? accepted : rejected)++;
    };
    for (const std::string& v : gen.edges())
      check(v);
    for (int i = 0; i < kGenerated; ++i)
      check(gen.next());
    // Agreement proves little if every value fell on one side, so each pattern must have accepted
    // something and, below, refused something.
    EXPECT_GT(accepted, 0);
    // The empty alternative matches at the start of any value, so this pattern has nothing to
    // refuse.
    if (p->Source() != "(?i)|nowrap") {
      EXPECT_GT(rejected, 0);
    }
  }
}

// Runs in a fresh process (the threadsafe death-test style re-executes the binary), where no
// value has needed a pattern yet.
TEST(PatternsDeathTest, CompiledOnlyWhenAValueNeedsRE2) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Ends in exit and never returns, as EXPECT_EXIT requires. Its exit code is the count of
  // patterns found in the wrong state.
  auto run = [] {
    Policy p = UGCPolicy();
    int bad = 0;
    // Building the policy, here and inside ugcPatterns(), must not compile anything either.
    for (const Pattern* re : ugcPatterns())
      bad += re->IsCompiled();
    // A page of ordinary ASCII markup meets only the ASCII matchers.
    p.SanitizeBytes(R"(<p title="T"><img src="/a.png" alt="A b" title="x"/> <ol type="1">)"
                    R"(<li value="2">x</li></ol><td colspan="2" lang="en" id="q">)");
    for (const Pattern* re : ugcPatterns())
      bad += re->IsCompiled();
    // A non-ASCII alt needs RE2, for Paragraph alone.
    p.SanitizeBytes("<img src=\"/a.png\" alt=\"caf\xC3\xA9\"/>");
    // One is added for each other pattern that is compiled, and one if Paragraph is not.
    for (const Pattern* re : ugcPatterns())
      bad += re->IsCompiled() != (re == &Paragraph);
    // At most 60, three checks of twenty patterns, so the count fits an exit status and cannot
    // wrap round to zero.
    std::exit(bad);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace scourwell
