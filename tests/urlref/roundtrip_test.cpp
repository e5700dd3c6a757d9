// Robustness: random and huge inputs never crash, and whatever parses has a stable normal form
// that means the same parts when read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "bytewise/ascii.h"
#include "urlref/url.h"

namespace urlref {
namespace {

// Fragments that steer random texts into every branch of the parser.
constexpr std::string_view kPieces[] = {
    "http:",
    "HTTP:",
    "mailto:",
    "a+b:",
    "1a:",
    ":",
    "//",
    "///",
    "/",
    "?",
    "#",
    "@",
    "[",
    "]",
    "[::1]",
    "[fe80::1%25en0]",
    "[v1.x]",
    ":80",
    ":",
    "%",
    "%2",
    "%25",
    "%2F",
    "%2f",
    "%3A",
    "%40",
    "%41",
    "%C3%A9",
    "%zz",
    "\xc3\xa9",
    "\xff",
    ".",
    "..",
    "./",
    "a",
    "Z",
    "0",
    "-",
    "_",
    "~",
    "!",
    "$",
    "&",
    "'",
    "(",
    ")",
    "*",
    "+",
    ",",
    ";",
    "=",
    "<",
    ">",
    "\"",
    "\\",
    "^",
    "`",
    "{",
    "|",
    "}",
    " ",
    "\t",
    "\r",
    "\n",
    std::string_view("\0", 1),
    "\x7f",
    "evil.example",
    "u:p@",
};

std::string randomText(std::mt19937& rng) {
  std::uniform_int_distribution<int> len(0, 12);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> coin(0, 9);
  std::uniform_int_distribution<int> byte(0, 255);
  // Half the texts open an authority, which random pieces alone rarely keep valid.
  constexpr std::string_view kStarts[] = {"//", "http://", "//u:p@", "//["};
  std::uniform_int_distribution<std::size_t> start(0, 2 * std::size(kStarts) - 1);
  std::size_t k = start(rng);
  std::string s(k < std::size(kStarts) ? kStarts[k] : "");
  for (int n = len(rng); n > 0; --n) {
    if (coin(rng) == 0) {
      s.push_back(static_cast<char>(byte(rng)));
    } else {
      s.append(kPieces[piece(rng)]);
    }
  }
  return s;
}

bool printableASCII(std::string_view s) {
  for (char c : s) {
    if (!bytewise::IsPrint(c) || c == ' ') return false;
  }
  return true;
}

// The path of a re-read normal form equals the original, save for the guard String may add.
bool samePath(const std::string& again, const std::string& original) {
  return again == original || again == "./" + original || again == "/." + original;
}

void checkRoundTrip(std::string_view text) {
  // An exact-size heap copy, so that a read past the end is caught under AddressSanitizer.
  std::unique_ptr<char[]> copy(new char[text.size()]);
  std::copy(text.begin(), text.end(), copy.get());
  std::string_view in(copy.get(), text.size());
  auto u = Parse(in);
  if (!u) return;
  std::string s = u->String();
  auto v = Parse(s);
  ASSERT_TRUE(v.has_value()) << "input \"" << in << "\" normal form \"" << s << "\"";
  EXPECT_EQ(v->String(), s) << in;
  EXPECT_EQ(v->Scheme, u->Scheme) << in;
  EXPECT_EQ(v->Opaque, u->Opaque) << in;
  EXPECT_EQ(v->HasUser, u->HasUser) << in;
  EXPECT_EQ(v->User, u->User) << in;
  EXPECT_EQ(v->HasPassword, u->HasPassword) << in;
  EXPECT_EQ(v->Password, u->Password) << in;
  EXPECT_EQ(v->Host, u->Host) << in;
  EXPECT_TRUE(samePath(v->Path, u->Path)) << in << " -> " << s;
  EXPECT_EQ(v->RawQuery, u->RawQuery) << in;
  EXPECT_EQ(v->ForceQuery, u->ForceQuery) << in;
  EXPECT_EQ(v->Fragment, u->Fragment) << in;
  // Only the parts carried over as written may bring odd bytes into the normal form.
  if (printableASCII(u->Opaque) && printableASCII(u->RawQuery)) {
    EXPECT_TRUE(printableASCII(s)) << in << " -> " << s;
  }
}

TEST(RoundTrip, RandomPieces) {
  std::mt19937 rng(20261222);
  for (int i = 0; i < 200000; ++i) {
    checkRoundTrip(randomText(rng));
    if (HasFailure()) return;
  }
}

TEST(RoundTrip, RandomBytes) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> len(0, 24);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 100000; ++i) {
    std::string s;
    for (int n = len(rng); n > 0; --n)
      s.push_back(static_cast<char>(byte(rng)));
    checkRoundTrip(s);
    if (HasFailure()) return;
  }
}

// Views cut inside an escape, with hex digits in the buffer right after them: the parser must
// see only the view.
TEST(RoundTrip, NeverReadsPastTheView) {
  struct Cut {
    std::string_view buffer;
    std::size_t len;
  };
  const Cut cuts[] = {
      {"/a%4F", 4}, {"/a%41", 3}, {"#%4F", 3}, {"//%C3%A9/", 4}, {"//u%41@h/", 5}, {"//h%2541/", 5},
  };
  for (const Cut& c : cuts) {
    EXPECT_FALSE(Parse(c.buffer.substr(0, c.len))) << c.buffer.substr(0, c.len);
  }
}

// Megabyte texts of one repeated piece: each must finish quickly (one pass) and not crash.
TEST(RoundTrip, HugeInputs) {
  constexpr std::size_t kSize = 1 << 20;
  auto rep = [](std::string_view prefix, std::string_view piece) {
    std::string s(prefix);
    while (s.size() < kSize)
      s.append(piece);
    return s;
  };
  EXPECT_FALSE(Parse(rep("", "%")));
  EXPECT_FALSE(Parse(rep("//", "[")));
  EXPECT_FALSE(Parse(rep("//[", "1:")));
  EXPECT_FALSE(Parse(rep("//", ":")));
  EXPECT_FALSE(Parse(rep("", ":")));
  EXPECT_FALSE(Parse(rep("a_", "b:")));
  EXPECT_FALSE(Parse(rep("//", "@%")));

  std::string slashes = rep("", "/");
  auto u = Parse(slashes);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->String(), slashes);

  std::string hosts = rep("//", "a@");
  ASSERT_TRUE(Parse(hosts));
  EXPECT_EQ(Parse(hosts)->Host, "");

  std::string wide = rep("/#", "\xc3\xa9");
  auto w = Parse(wide);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->String().size(), 2 + (wide.size() - 2) * 3);

  std::string queries = rep("?", "?");
  auto q = Parse(queries);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->String(), queries);

  for (std::string_view piece : {"%41", "a", "%C3%A9", ":", "1:", "[", "@"}) {
    checkRoundTrip(rep("http://", piece));
    checkRoundTrip(rep("/", piece));
  }
}

}  // namespace
}  // namespace urlref
