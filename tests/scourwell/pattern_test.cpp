// The value patterns: their RE2 semantics on the values that matter, the hand-written matchers
// held to RE2's answers over every code point, invalid UTF-8, generated values and the values of
// the fuzz corpora, and no compilation for the package's patterns.
#include <gtest/gtest.h>
#include <re2/re2.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bytewise/ascii.h"
#include "htmltok/tokenizer.h"
#include "scourwell/access.h"
#include "scourwell/charclass.h"
#include "scourwell/policies.h"
#include "scourwell/sanitize.h"

namespace scourwell {
namespace {

using access = internal::policyAccess;

// Every pattern the UGC policy uses, named or not (each named pattern is among them).
std::vector<const Pattern*> ugcPatterns() {
  const Policy ugc = UGCPolicy();
  const internal::policyView& p = access::view(ugc);
  std::set<const Pattern*> seen;
  for (const auto& [attr, rule] : p.globalAttrs)
    seen.insert(rule.regexp);
  for (const auto& [el, rule] : p.elsAndAttrs) {
    for (const auto& [attr, attrRule] : rule.attrs)
      seen.insert(attrRule.regexp);
  }
  seen.erase(nullptr);
  return {seen.begin(), seen.end()};
}

const Pattern& globalPattern(const char* attr) {
  return *access::view(UGCPolicy()).globalAttrs.at(attr).regexp;
}

const Pattern& elementPattern(const char* el, const char* attr) {
  return *access::view(UGCPolicy()).elsAndAttrs.at(el).attrs.at(attr).regexp;
}

TEST(Patterns, AllCompileAndHaveMatchersAndNamedOnesAreUsed) {
  const std::vector<const Pattern*> all = ugcPatterns();
  EXPECT_EQ(all.size(), 20u);
  for (const Pattern* p :
       {&CellAlign, &CellVerticalAlign, &Direction, &ImageAlign, &Integer, &ISO8601, &ListType,
        &SpaceSeparatedTokens, &Number, &NumberOrPercent, &Paragraph}) {
    EXPECT_NE(std::find(all.begin(), all.end(), p), all.end()) << p->Source();
  }
  for (const Pattern* p : all) {
    EXPECT_TRUE(p->Compiled().ok()) << p->Source() << ": " << p->Compiled().error();
    EXPECT_TRUE(p->HasMatcher()) << p->Source();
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
  const valueCase cases[] = {
      {&globalPattern("lang"), {"en", "en-GB", "1ab2", "\xC3\xA9th"}, {"", "e", "12", "e-1"}},
      {&globalPattern("id"), {"a b", "-", "x$", "\xC3\xA9:"}, {"", "$%", " ", "\xC3\xA9"}},
      {&elementPattern("td", "nowrap"), {"", "nowrap", "no", "\xFF"}, {}},
      {&elementPattern("td", "scope"), {"row", "COLGROUP", "barrow", "\xC3\xA9row"}, {"", "ro w"}},
      {&Integer, {"0", "12"}, {"", "12\n", "\n12", "-1", "\xD9\xA1", "1\xEF\xBC\x92"}},
      {&Paragraph,
       {"", "Fig. 1 (left)", "a\tb\r\n", "[x]!\\/,'_-", "\xC3\xA9t\xC3\xA9 \xD9\xA1"},
       {"a:b", "a;b", "a?", "\"", "<", ">", "&", "a\vb",
        "a\xC2\xA0"
        "b",
        "a\xFF", "#",
        // An overlong "a", a surrogate, a truncated e acute, a stray continuation byte, a right
        // single quotation mark.
        "\xC1\xA1", "\xED\xA0\x80", "caf\xC3", "\xA9", "it\xE2\x80\x99s"}},
      {&Number, {".5", "+1", "1e5", "-0.25E-3", "5"}, {"5.", "1,5", "", "e5", "1e", "+", "1.5.5"}},
      {&NumberOrPercent, {"50%", "0"}, {"50.5", "50px", "%", "50%%", ""}},
      {&ListType, {"CIRCLE", "i", "A", "1", "Disc"}, {"ii", "b", "2", "circle\n", ""}},
      // Unicode simple case folding: U+017F LONG S folds to s, U+212A KELVIN SIGN to k; no
      // other character outside ASCII folds onto an ASCII letter.
      {&ListType, {"\xC5\xBFquare", "di\xC5\xBF\x43"}, {"\xC4\xB1", "\xC3\xA1"}},
      {&CellAlign, {"ju\xC5\xBFtify"}, {"ju\xC5tify"}},
      {&Direction, {"rtl", "LTR"}, {"auto", "rtl ", ""}},
      {&CellAlign, {"center", "Char"}, {"middle", "centre"}},
      {&CellVerticalAlign, {"baseline", "TOP"}, {"center"}},
      {&ImageAlign, {"absmiddle", "TextTop"}, {"center"}},
      {&SpaceSeparatedTokens, {"a b", "tag_1 x-y", "\xC3\xA9t\xC3\xA9"}, {"", "a,b", "a\vb"}},
      {&ISO8601,
       {"2024", "2024-01", "2024-01-02", "2024-01-02T10:20", "2024-01-02 10:20:30",
        // The fraction's "." takes one character of any length, even an overlong form or a
        // surrogate, but not a byte that starts no sequence.
        "2024-01-02T10:20:30\xC3\xA9"
        "5",
        "2024-01-02T10:20:30\xE0\x80\x80"
        "5",
        "2024-01-02T10:20:30\xED\xA0\x80"
        "5",
        "2024-01-02T10:20:30\xF4\x90\x80\x80"
        "5",
        "2024-01-02T10:20:30.123456Z", "2024-01-02T10:20:30+01:00", "2024-01-02T10:20:30,5",
        "2024-01-02T10:20x9Z-05:00",
        // The fraction's "." takes the "+" here, and "0100" are its digits.
        "2024-01-02T10:20:30+0100"},
       {"24", "2024-1", "2024-01-02T", "2024-01-02T10", "2024-01-02T10:20:30.1234567",
        "2024-01-02T10:20\n5", "2024-01-02T10:20:30+01:0", "2024-01-02T10:20:30ZZ",
        "2024-01-02T10:20:30\xC1\x81"
        "5",
        "2024-01-02T10:20:30\xF5\x80\x80\x80"
        "5",
        "2024-01-02T10:20:30\xC3"
        "5"}},
      {&elementPattern("details", "open"), {"", "open", "OPEN"}, {"closed", "open "}},
      {&elementPattern("map", "name"),
       {"m", "m_1-x", "\xC3\xA9", "\xE3\x81\x82"},
       {"", "a b", "#m", "\xCD\x85", "\xC3"}},
      {&elementPattern("area", "coords"), {"1,2", "10,20,30"}, {"1", "1,", ",1", "1,,2", "1, 2"}},
      {&elementPattern("area", "shape"), {"RECT", "poly", "default"}, {"square", ""}},
      // Under "(?i)" U+0345, a mark whose capital is a letter, joins \p{L}.
      {&elementPattern("img", "usemap"),
       {"#m", "#Map_1", "#\xC3\xA9", "#\xCD\x85"},
       {"m", "#", "#a b", "#\xC3"}},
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

// Characters beyond ASCII that the classes and the folding treat apart, and byte sequences
// that are not UTF-8, each as one piece of a generated value.
const std::vector<std::string>& nonASCIIPieces() {
  static const auto* p = new std::vector<std::string>{
      "\xC3\xA9",          // e acute, a letter
      "\xC5\xBF",          // long s, folds onto s
      "\xE2\x84\xAA",      // Kelvin sign, folds onto k
      "\xCD\x85",          // a mark whose capital is a letter
      "\xD9\xA1",          // Arabic-Indic one, Nd
      "\xE2\x85\xAB",      // Roman numeral twelve, Nl
      "\xC2\xBD",          // one half, No
      "\xC2\xA0",          // no-break space
      "\xE2\x80\x99",      // right single quotation mark
      "\xF0\x9F\x98\x80",  // an emoji
      "\xF4\x8F\xBF\xBF",  // U+10FFFF
      "\xE3\x81\x82",      // hiragana a
      "\x80",
      "\xBF",  // stray continuation bytes
      "\xC0\xAF",
      "\xC1\xA1",
      "\xE0\x80\xAF",
      "\xF0\x80\x80\xAF",  // overlong forms
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xF8\x88\x80\x80\x80",
      "\xFF",
      "\xFE",  // no lead byte
      "\xC3",
      "\xE2\x84",
      "\xF0\x9F\x98",  // truncated
  };
  return *p;
}

// ASCII bytes that the pattern names, the characters its classes are built from, a few others
// that no pattern names, and the pieces beyond ASCII.
std::vector<std::string> alphabetOf(std::string_view source) {
  std::set<char> chars(source.begin(), source.end());
  for (char c : std::string_view("aZ09 \t\n\r\f\v.:,;-+_%#/\\'\"<>&!()[]{}?*$@~^|`=x")) {
    chars.insert(c);
  }
  std::vector<std::string> out;
  for (char c : chars)
    out.emplace_back(1, c);
  out.insert(out.end(), nonASCIIPieces().begin(), nonASCIIPieces().end());
  return out;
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

class generator {
 public:
  explicit generator(const Pattern& p)
      : alphabet_(alphabetOf(p.Source())), words_(wordsOf(p.Source())) {
    // A source missing from the table is no error: seeds_ stays empty and next() builds its values
    // from words and single characters.
    auto it = seeds().find(p.Source());
    if (it != seeds().end()) seeds_ = it->second;
  }

  // Fixed edge values: the empty value, each word and seed alone and with line feeds around,
  // each piece of the alphabet alone.
  std::vector<std::string> edges() {
    std::vector<std::string> out = {"", "\n", " "};
    std::vector<std::string> base = words_;
    base.insert(base.end(), seeds_.begin(), seeds_.end());
    for (const std::string& b : base) {
      for (const std::string& v : {b, b + "\n", "\n" + b, b + " ", b + b, flipCase(b)}) {
        out.push_back(v);
      }
    }
    out.insert(out.end(), alphabet_.begin(), alphabet_.end());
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

  // Changes the case of some letters, sometimes to the characters that fold onto s and k.
  std::string flipCase(const std::string& s) {
    std::string out;
    for (char c : s) {
      if (bytewise::ToLower(c) == 's' && pick(4) == 0) {
        out += "\xC5\xBF";
      } else if (bytewise::ToLower(c) == 'k' && pick(4) == 0) {
        out += "\xE2\x84\xAA";
      } else if (bytewise::IsAlpha(c) && pick(2) == 0) {
        out += bytewise::IsUpper(c) ? bytewise::ToLower(c) : bytewise::ToUpper(c);
      } else {
        out += c;
      }
    }
    return out;
  }

  std::string mutate(std::string v) {
    const std::size_t edits = 1 + pick(3);
    for (std::size_t e = 0; e < edits; ++e) {
      const std::size_t at = pick(v.size() + 1);
      const std::string& c = alphabet_[pick(alphabet_.size())];
      switch (pick(5)) {
        case 0:
          v.insert(at, c);
          break;
        case 1:
          if (at < v.size()) v.erase(at, 1);
          break;
        case 2:
          if (at < v.size()) v.replace(at, 1, c);
          break;
        case 3:
          v += v.substr(at);
          break;
        default:
          v = flipCase(v);
          break;
      }
    }
    return v;
  }

  std::vector<std::string> alphabet_;
  std::vector<std::string> words_;
  std::vector<std::string> seeds_;
  // The fixed seed makes a failure repeatable, and each pattern's generator starts from the same
  // state.
  std::mt19937 rng_{20240611};
};

// Checks `p`'s matcher against RE2 on values; counts the answers of each kind.
struct agreement {
  const Pattern& p;
  int accepted = 0;
  int rejected = 0;
  int wrong = 0;

  void check(std::string_view v) {
    const bool want = p.MatchRE2(v);
    (want ? accepted : rejected)++;
    if (p.Match(v) != want && ++wrong <= 5) {
      ADD_FAILURE() << p.Source() << ": RE2 says " << want << " on [" << v << "] (" << hexOf(v)
                    << ")";
    }
  }

  static std::string hexOf(std::string_view v) {
    std::string out;
    for (char c : v.substr(0, 40)) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[c & 15];
    }
    return out;
  }
};

TEST(Patterns, MatchersAgreeWithRE2OnGeneratedValues) {
  constexpr int kGenerated = 20000;
  for (const Pattern* p : ugcPatterns()) {
    generator gen(*p);
    agreement a{*p};
    for (const std::string& v : gen.edges())
      a.check(v);
    for (int i = 0; i < kGenerated; ++i)
      a.check(gen.next());
    EXPECT_GT(a.accepted, 0) << p->Source();
    if (p->Source() != "(?i)|nowrap") {
      EXPECT_GT(a.rejected, 0) << p->Source();
    }
  }
}

// Any code point as UTF-8 would write it, surrogates included (which UTF-8 must not hold).
std::string encoded(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// `piece` alone and in the places of a value that the patterns treat apart: before, after and
// inside an accepted value, and in the place of its second character.
template <class F>
void inContexts(const std::string& piece, const std::string& seed, F check) {
  check(piece);
  check(piece + seed);
  check(seed + piece);
  const std::size_t mid = seed.size() / 2;
  check(seed.substr(0, mid) + piece + seed.substr(mid));
  if (seed.size() >= 2) check(seed.substr(0, 1) + piece + seed.substr(2));
}

// The longest accepted value of the pattern's seeds, where there are any.
std::string seedOf(const Pattern& p) {
  const auto it = seeds().find(p.Source());
  if (it == seeds().end()) return "x";
  return *std::max_element(it->second.begin(), it->second.end(),
                           [](const auto& a, const auto& b) { return a.size() < b.size(); });
}

// The matchers' table of letters and numbers, made at build time, against utf8proc's categories
// it is made from, past the last code point too.
TEST(Patterns, LetterOrNumberTableHoldsUtf8procsCategories) {
  for (char32_t c = 0; c <= 0x110100; ++c) {
    bool expected = false;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
      case UTF8PROC_CATEGORY_LU:
      case UTF8PROC_CATEGORY_LL:
      case UTF8PROC_CATEGORY_LT:
      case UTF8PROC_CATEGORY_LM:
      case UTF8PROC_CATEGORY_LO:
      case UTF8PROC_CATEGORY_ND:
      case UTF8PROC_CATEGORY_NL:
      case UTF8PROC_CATEGORY_NO:
        expected = c <= 0x10FFFF;
        break;
      default:
        break;
    }
    ASSERT_EQ(scourwell::charclass::isLetterOrNumber(c, false), expected)
        << std::hex << static_cast<std::uint32_t>(c);
    ASSERT_EQ(scourwell::charclass::isLetterOrNumber(c, true), expected || c == 0x345)
        << std::hex << static_cast<std::uint32_t>(c);
  }
}

// Each code point alone, inside an accepted value and in the place of its second character.
// The patterns run side by side: this is 60 million matches.
TEST(Patterns, MatchersAgreeWithRE2OnEveryCodePoint) {
  std::vector<std::future<void>> runs;
  for (const Pattern* p : ugcPatterns()) {
    runs.push_back(std::async(std::launch::async, [p] {
      agreement a{*p};
      const std::string seed = seedOf(*p);
      const std::size_t mid = seed.size() / 2;
      std::string v;
      for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const std::string piece = encoded(c);
        a.check(piece);
        v.assign(seed).insert(mid, piece);
        a.check(v);
        v.assign(seed).replace(1, 1, piece);
        a.check(v);
      }
      EXPECT_GT(a.accepted, 0) << p->Source();
    }));
  }
  for (auto& r : runs)
    r.get();
}

// Every byte pair, and longer sequences whose bytes sit at the edges of UTF-8's ranges.
std::vector<std::string> malformedSequences() {
  std::vector<std::string> out;
  for (int a = 0x80; a < 0x100; ++a) {
    for (int b = 0; b < 0x100; ++b)
      out.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  const std::vector<char> edges = {'\x00', '0',    '\x7F', '\x80', '\x8F', '\x90',
                                   '\x9F', '\xA0', '\xBF', '\xC0', '\xFF'};
  for (int a = 0xC0; a < 0x100; ++a) {
    for (char b : edges) {
      for (char c : edges) {
        out.push_back({static_cast<char>(a), b, c});
        if (a < 0xF0) continue;
        for (char d : edges)
          out.push_back({static_cast<char>(a), b, c, d});
      }
    }
  }
  return out;
}

TEST(Patterns, MatchersAgreeWithRE2OnMalformedUTF8) {
  const std::vector<std::string> sequences = malformedSequences();
  for (const Pattern* p : ugcPatterns()) {
    agreement a{*p};
    const std::string seed = seedOf(*p);
    for (const std::string& s : sequences) {
      // A digit after it too: ISO8601's "." must take the whole sequence and no more.
      for (const std::string& piece : {s, s + "5"})
        inContexts(piece, seed, [&](const std::string& v) { a.check(v); });
    }
  }
}

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void addValuesFrom(const std::filesystem::path& root, std::vector<std::string>& values);

// Values found in the fuzz corpora, the end-to-end cases and html5lib's tests: every file whole
// and line by line, and the attribute values and text of every file read as HTML.
std::vector<std::string> corpusValues() {
  std::vector<std::string> values;
  for (const char* dir : {"fuzz/corpus", "tests/e2e/pagewright/cases", "tests/data/html5lib"}) {
    addValuesFrom(std::filesystem::path(PW_SOURCE_DIR) / dir, values);
  }
  return values;
}

void addValuesFrom(const std::filesystem::path& root, std::vector<std::string>& values) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string file = contents(entry.path());
    values.push_back(file);
    std::istringstream lines(file);
    for (std::string line; std::getline(lines, line);)
      values.push_back(line);
    htmltok::Tokenizer t(file);
    for (const htmltok::Token* tok = &t.Next(); tok->Type != htmltok::TokenType::Error;
         tok = &t.Next()) {
      if (tok->Type == htmltok::TokenType::Text) values.emplace_back(tok->Data);
      for (const htmltok::Attribute& attr : tok->Attr)
        values.emplace_back(attr.Val);
    }
  }
}

TEST(Patterns, MatchersAgreeWithRE2OnTheCorpora) {
  const std::vector<std::string> values = corpusValues();
  ASSERT_GT(values.size(), 10000u);
  for (const Pattern* p : ugcPatterns()) {
    agreement a{*p};
    for (const std::string& v : values)
      a.check(v);
  }
}

// Runs in a fresh process (the threadsafe death-test style re-executes the binary), where no
// value has met a pattern yet.
TEST(PatternsDeathTest, NothingIsCompiledForThePackagesPatterns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    Policy p = UGCPolicy();
    p.SanitizeBytes(R"(<p title="T"><img src="/a.png" alt="A b" title="x"/> <ol type="1">)"
                    R"(<li value="2">x</li></ol><td colspan="2" lang="en" id="q">)");
    p.SanitizeBytes(
        "<img src=\"/a.png\" alt=\"caf\xC3\xA9 \xE2\x80\x99\xF0\x9F\x98\x80\"/>"
        "<map name=\"\xC3\xBC\"><area alt=\"\xC3\xA9\" rel=\"\xC3\xA9 x\"></map>"
        "<img usemap=\"#\xC3\xBC\" src=x><td headers=\"\xD0\xB0 b\" abbr=\"\xFF\">"
        "<time datetime=\"2024-01-02T10:20:30\xC3\xA9"
        "5\">");
    int bad = 0;
    for (const Pattern* re : ugcPatterns())
      bad += re->IsCompiled();
    std::exit(bad + static_cast<int>(Pattern::CompiledCount()));
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace scourwell
