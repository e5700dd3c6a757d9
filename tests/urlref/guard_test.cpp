// The relative-reference guard: the prefix each reader needs, and the two places that use it,
// the normal form (read back by Parse) and the sanitiser's links (read by a browser).
#include <gtest/gtest.h>

#include <string>

#include "urlref/url.h"

namespace urlref {
namespace {

struct guardCase {
  std::string ref;
  std::string forParse;
  std::string forBrowser;
};

TEST(RelativeReferenceGuard, PrefixPerReader) {
  const guardCase cases[] = {
      {"", "", ""},
      {"a/b", "", ""},
      {"/a:b", "", ""},     // the colon is past the first segment
      {"a?b:c", "", ""},    // in the query
      {"a#b:c", "", ""},    // in the fragment
      {"a:b", "./", "./"},  // a scheme otherwise
      {"javascript:x", "./", "./"},
      {"//h/x", "/.", "/."},  // an authority otherwise
      {"//", "/.", "/."},
      {"///x", "", "/."},  // a path to Parse, the host x to a browser
      {"////x", "", "/."},
      {"/./x", "", ""},
  };
  for (const guardCase& c : cases) {
    EXPECT_EQ(RelativeReferenceGuard(c.ref, Reader::Parse), c.forParse) << c.ref;
    EXPECT_EQ(RelativeReferenceGuard(c.ref, Reader::Browser), c.forBrowser) << c.ref;
  }
}

// Paths that only decoding makes ambiguous: String guards them for Parse, and reading its
// output again gives a path again (behind the guard's dot segment), with no scheme and no
// authority.
TEST(RelativeReferenceGuard, NormalFormReadsBackAsThePath) {
  struct pathCase {
    std::string in;
    std::string normal;
  };
  const pathCase cases[] = {
      {"javascript%3Aalert(1)//\xC3\xA9", "./javascript:alert%281%29//%C3%A9"},
      {"%2F/evil.example/\xC3\xA9", "/.//evil.example/%C3%A9"},
      {"/%2F/evil.example/\xC3\xA9", "///evil.example/%C3%A9"},  // left for Parse
  };
  for (const pathCase& c : cases) {
    const std::optional<URL> u = Parse(c.in);
    ASSERT_TRUE(u) << c.in;
    EXPECT_EQ(u->String(), c.normal) << c.in;
    const std::optional<URL> again = Parse(u->String());
    ASSERT_TRUE(again) << c.in;
    EXPECT_TRUE(again->Path.ends_with(u->Path)) << c.in;
    EXPECT_TRUE(again->Scheme.empty()) << c.in;
    EXPECT_TRUE(again->Host.empty() && !again->HasUser) << c.in;
  }
}

}  // namespace
}  // namespace urlref
