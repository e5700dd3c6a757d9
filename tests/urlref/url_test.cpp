// Parse and String: which texts are URL references, and the normal form of each.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "urlref/url.h"

namespace urlref {
namespace {

constexpr std::optional<std::string_view> kFails = std::nullopt;

struct Case {
  std::string_view in;
  std::optional<std::string_view> normal;  // kFails when Parse must fail
};

// Runs a table: each input either fails or has the given normal form, and a normal form is a
// fixed point (it parses again to itself).
void checkTable(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input: \"" << c.in << "\"");
    auto u = Parse(c.in);
    if (!c.normal) {
      EXPECT_FALSE(u.has_value()) << "parsed to \"" << u->String() << "\"";
      continue;
    }
    ASSERT_TRUE(u.has_value());
    std::string s = u->String();
    EXPECT_EQ(s, *c.normal);
    auto again = Parse(s);
    ASSERT_TRUE(again.has_value()) << "normal form does not parse: " << s;
    EXPECT_EQ(again->String(), s);
  }
}

TEST(Parse, EverydayReferences) {
  checkTable({
      {"HTTP://h/p", "http://h/p"},
      {"https://example.com/a/b?c=d&e=f#top", "https://example.com/a/b?c=d&e=f#top"},
      {"mailto:x", "mailto:x"},
      {"mailto:Joe@Example.com?subject=Hi%20there", "mailto:Joe@Example.com?subject=Hi%20there"},
      {"/docs", "/docs"},
      {"docs/intro.html", "docs/intro.html"},
      {"../up", "../up"},
      {"ftp://h/x", "ftp://h/x"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"", ""},
  });
}

TEST(Parse, Scheme) {
  checkTable({
      {":x", kFails},
      {":", kFails},
      {"://h/p", kFails},
      {"HtTp+S.x-y:z", "http+s.x-y:z"},
      {"a:", "a://"},
      {"mailto:", "mailto://"},
      // Not a scheme, so the colon sits in a first path segment.
      {"1a:b", kFails},
      {"+a:b", kFails},
      {"-a:b", kFails},
      {".a:b", kFails},
      {"a_b:c", kFails},
      {"\xc3\xa9:x", kFails},
      {"a b:c", kFails},
      // A colon after the first segment, or escaped, is harmless.
      {"a_b/c:d", "a_b/c:d"},
      {"./a:b", "./a:b"},
      {"a%3Ab", "a%3Ab"},
      {"?a:b", "?a:b"},
      {"#a:b", "#a:b"},
      {"a?b:c", "a?b:c"},
  });
}

TEST(Parse, OpaqueIsCarriedAsWritten) {
  checkTable({
      {"urn:isbn:0451450523", "urn:isbn:0451450523"},
      {"mailto:a%zz@b\xc3\xa9", "mailto:a%zz@b\xc3\xa9"},
      {"http:x?y#z", "http:x?y#z"},
      {"news:a//b", "news:a//b"},
      {"MAILTO:A@B", "mailto:A@B"},
  });
}

TEST(Parse, SchemeWithoutOpaqueAlwaysWritesAuthority) {
  checkTable({
      {"http:", "http://"},
      {"http:?q", "http://?q"},
      {"http:#f", "http://#f"},
      {"http:/x", "http:///x"},
      {"http:///x", "http:///x"},
      {"http://", "http://"},
      {"http:////x", "http:////x"},
  });
}

TEST(Parse, Query) {
  checkTable({
      {"/p?", "/p?"},
      {"?", "?"},
      {"/p??", "/p??"},
      {"/p?a?", "/p?a?"},
      {"/p?a?b", "/p?a?b"},
      {"/p?#f", "/p?#f"},
      {"/p?q#f", "/p?q#f"},
      {"/p?%zz%2\xc3\xa9\"<>", "/p?%zz%2\xc3\xa9\"<>"},
      {"/p?a=1&b=%2", "/p?a=1&b=%2"},
      {"/p?a/b:c@d", "/p?a/b:c@d"},
  });
}

TEST(Parse, Fragment) {
  checkTable({
      {"#", ""},
      {"/p#", "/p"},
      {"#frag", "#frag"},
      {"/p#a%20b", "/p#a%20b"},
      {"/p#%41%7e", "/p#A~"},
      {"/p#!x*(y)'", "/p#%21x%2A%28y%29%27"},
      {"/p#a/b?c:d@e;f=g&h+i,j$", "/p#a/b?c:d@e;f=g&h+i,j$"},
      {"/p#a#b", "/p#a%23b"},
      {"/p#\xc3\xa9", "/p#%C3%A9"},
      {"/p#%c3%a9", "/p#%C3%A9"},
      {"/p#<x>\"[]", "/p#%3Cx%3E%22%5B%5D"},
      {"/p#%zz", kFails},
      {"/p#%2", kFails},
      {"/p#%", kFails},
      {"/p#a%", kFails},
      // The fragment is split off first: its bytes never affect the rest.
      {"a#b:c", "a#b:c"},
      {"#:", "#:"},
      {"#//h", "#//h"},
  });
}

TEST(Parse, PathKeptAsWritten) {
  checkTable({
      {"/a%2fb", "/a%2fb"},
      {"/a%2Fb", "/a%2Fb"},
      {"/%7e%41", "/%7e%41"},
      {"/a(b)*!'[x]", "/a(b)*!'[x]"},
      {"/a+b;c=d,e$&", "/a+b;c=d,e$&"},
      {"/a%00b", "/a%00b"},
      {"*", "*"},
      {".", "."},
      {"a@b", "a@b"},
      {"/%2F%2Fx", "/%2F%2Fx"},
  });
}

TEST(Parse, PathEncodedAfresh) {
  checkTable({
      {"/\xc3\xa9", "/%C3%A9"},
      {"/caf\xc3\xa9/men\xc3\xbc", "/caf%C3%A9/men%C3%BC"},
      {"/a(b)\xc3\xa9", "/a%28b%29%C3%A9"},
      {"/a%41\xc3\xa9", "/aA%C3%A9"},
      {"/a%2fb\xc3\xa9", "/a/b%C3%A9"},
      {"/a b", "/a%20b"},
      {"/a\"b", "/a%22b"},
      {"/a<b>", "/a%3Cb%3E"},
      {"/a\\b|c^d`e{f}", "/a%5Cb%7Cc%5Ed%60e%7Bf%7D"},
      {"\xff\xfe", "%FF%FE"},
      {std::string_view("/\0", 2), "/%00"},
      {"/a\r\x7f", "/a%0D%7F"},
  });
}

TEST(Parse, InvalidPercentEscapes) {
  checkTable({
      {"/a%zz", kFails},
      {"/a%", kFails},
      {"/a%4", kFails},
      {"/a%g1", kFails},
      {"/a%1g", kFails},
      {"/%%41", kFails},
      {"%", kFails},
      {"http://h/%zz", kFails},
  });
}

TEST(Parse, RecomposedPathCannotTurnIntoSchemeOrAuthority) {
  checkTable({
      // An escaped colon decoded into the first segment, and a byte that forces fresh encoding.
      {"\xc3\xa9%3Ab", "./%C3%A9:b"},
      {"javascript%3Aalert(1)//\xc3\xa9", "./javascript:alert%281%29//%C3%A9"},
      // An escaped slash decoded into a leading "//".
      {"/%2Fevil.example/\xc3\xa9", "/.//evil.example/%C3%A9"},
      {"/%2F/\xc3\xa9", "///%C3%A9"},  // "///" already reads as a path
  });
}

TEST(Parse, NetworkPathReferences) {
  checkTable({
      {"//host/p", "//host/p"},
      {"//host", "//host"},
      {"//h?q", "//h?q"},
      {"//h#f", "//h#f"},
      {"//HOST/P", "//HOST/P"},
      {"//", ""},
      {"///x", "///x"},
      {"////x", "////x"},
      {"//u/x@h/", "//u/x@h/"},
  });
}

TEST(Parse, HostAndPort) {
  checkTable({
      {"//h:80/p", "//h:80/p"},
      {"//h:/p", "//h:/p"},
      {"//:80/p", "//:80/p"},
      {"//h:8a/p", kFails},
      {"//h:80:90/p", kFails},
      {"//a:b:80/", kFails},
      {"//::1/", kFails},
      {"//a!$&'()*+,;=~_-.b/", "//a!$&'()*+,;=~_-.b/"},
      {"//a<b>\"c/", "//a<b>\"c/"},
      {"//a b/", kFails},
      {"//a\\b/", kFails},
      {"//a^b/", kFails},
      {"//a{b}/", kFails},
      {"//a|b/", kFails},
      {"//a`b/", kFails},
      {"//a]b/", kFails},
      {"//a[b/", kFails},
      {"//x[::1]/", kFails},
      {"//a\rb/", kFails},
      {"//a%20b/", kFails},
      {"//a%2fb/", kFails},
      {"//a%41/", kFails},
      {"//a%7F/", kFails},
      {"//a%zz/", kFails},
      {"//a%/", kFails},
      {"//a%25b/", "//a%25b/"},
      {"//\xc3\xa9.example/", "//%C3%A9.example/"},
      {"//%C3%A9.example/", "//%C3%A9.example/"},
      {"//%c3%a9.example/", "//%C3%A9.example/"},
      {"//\xff/", "//%FF/"},
  });
}

TEST(Parse, IPLiterals) {
  checkTable({
      {"//[::1]/", "//[::1]/"},
      {"http://[::1]:8080/p", "http://[::1]:8080/p"},
      {"//[::1]:/", "//[::1]:/"},
      {"//[ABCD:ef01::]/", "//[ABCD:ef01::]/"},
      {"//[::ffff:1.2.3.4]/", "//[::ffff:1.2.3.4]/"},
      {"//[::1]x/", kFails},
      {"//[::1]:x/", kFails},
      {"//[::1/", kFails},
      {"//[::1]]/", kFails},
      {"//[]/", kFails},
      {"//[evil.example]/", kFails},
      {"//[1.2.3.4]/", kFails},
      {"//[::1%20]/", kFails},
      // Zones, introduced by an escaped "%".
      {"//[fe80::1%25en0]/", "//[fe80::1%25en0]/"},
      {"//[fe80::1%25en0]:80/", "//[fe80::1%25en0]:80/"},
      {"//[fe80::1%25%C3%A9]/", "//[fe80::1%25%C3%A9]/"},
      {"//[fe80::1%25]/", kFails},
      {"//[fe80::1%en0]/", kFails},
      {"//[fe80::1%25en%300]/", kFails},
      {"//[fe80::1%25e:n]/", kFails},
      // Future literals.
      {"//[v1.a:b]/", "//[v1.a:b]/"},
      {"//[V1F.x!$]/", "//[V1F.x!$]/"},
      {"//[v.a]/", kFails},
      {"//[v1.]/", kFails},
      {"//[v1a]/", kFails},
      {"//[v1.a/]/", kFails},
  });
}

TEST(Parse, UserInformation) {
  checkTable({
      {"//u@h/", "//u@h/"},
      {"//@h/", "//@h/"},
      {"//u@/", "//u@/"},
      {"//u:p@h/", "//u:p@h/"},
      {"//u:@h/", "//u:@h/"},
      {"//:p@h/", "//:p@h/"},
      {"//u:p:q@h/", "//u:p%3Aq@h/"},
      {"//a@b@h/", "//a%40b@h/"},
      {"//u%40x@h/", "//u%40x@h/"},
      {"//u%3Ax@h/", "//u%3Ax@h/"},
      {"//u%C3%A9@h/", "//u%C3%A9@h/"},
      {"//u!*'()@h/", "//u%21%2A%27%28%29@h/"},
      {"//u$&+,;=-._~@h/", "//u$&+,;=-._~@h/"},
      {"http://user:pa%20ss@Host:80/p?q#f", "http://user:pa%20ss@Host:80/p?q#f"},
      {"//u@[::1]:80/", "//u@[::1]:80/"},
      {"//u%zz@h/", kFails},
      {"//u:%2@h/", kFails},
      {"//u<x@h/", kFails},
      {"//u\"@h/", kFails},
      {"//u[@h/", kFails},
      {"//u\\@h/", kFails},
      {"//\xc3\xa9@h/", kFails},
      {"//u@h%zz/", kFails},
      {"//u@h:x/", kFails},
  });
}

// Every field Parse reports, for references that exercise each one. Fields left out of a case
// are empty or false.
struct Parts {
  std::string_view Scheme = {};
  std::string_view Opaque = {};
  bool HasUser = false;
  std::string_view User = {};
  bool HasPassword = false;
  std::string_view Password = {};
  std::string_view Host = {};
  std::string_view Path = {};
  std::string_view RawPath = {};
  std::string_view RawQuery = {};
  bool ForceQuery = false;
  std::string_view Fragment = {};
};

std::string describe(const Parts& p) {
  std::string s;
  auto text = [&s](std::string_view name, std::string_view v) {
    s.append(name).append("=\"").append(v).append("\" ");
  };
  auto flag = [&s](std::string_view name, bool v) {
    s.append(name).append(v ? "=true " : "=false ");
  };
  text("Scheme", p.Scheme);
  text("Opaque", p.Opaque);
  flag("HasUser", p.HasUser);
  text("User", p.User);
  flag("HasPassword", p.HasPassword);
  text("Password", p.Password);
  text("Host", p.Host);
  text("Path", p.Path);
  text("RawPath", p.RawPath);
  text("RawQuery", p.RawQuery);
  flag("ForceQuery", p.ForceQuery);
  text("Fragment", p.Fragment);
  return s;
}

TEST(Parse, Parts) {
  struct PartsCase {
    std::string_view in;
    Parts want;
  };
  const PartsCase cases[] = {
      {"HTTP://u:p%40@[::1%25eth0]:8080/a%2Fb?x=1#f%20g",
       {.Scheme = "http",
        .HasUser = true,
        .User = "u",
        .HasPassword = true,
        .Password = "p@",
        .Host = "[::1%eth0]:8080",
        .Path = "/a/b",
        .RawPath = "/a%2Fb",
        .RawQuery = "x=1",
        .Fragment = "f g"}},
      {"mailto:a@b?subject=x", {.Scheme = "mailto", .Opaque = "a@b", .RawQuery = "subject=x"}},
      {"/p?", {.Path = "/p", .ForceQuery = true}},
      {"//h", {.Host = "h"}},
      {"//u@h/", {.HasUser = true, .User = "u", .Host = "h", .Path = "/"}},
      {"//:@h/", {.HasUser = true, .HasPassword = true, .Host = "h", .Path = "/"}},
      // No authority without "//": all of it is path.
      {"a@b/c:d", {.Path = "a@b/c:d"}},
      // RawPath only when the path as written is not its fresh encoding.
      {"/a%20b", {.Path = "/a b"}},
      {"/%7e", {.Path = "/~", .RawPath = "/%7e"}},
  };
  for (const PartsCase& c : cases) {
    const std::optional<URL> u = Parse(c.in);
    ASSERT_TRUE(u.has_value()) << c.in;
    const Parts got{u->Scheme, u->Opaque, u->HasUser, u->User,     u->HasPassword, u->Password,
                    u->Host,   u->Path,   u->RawPath, u->RawQuery, u->ForceQuery,  u->Fragment};
    EXPECT_EQ(describe(got), describe(c.want)) << c.in;
  }
}

// String on parts set by hand, where a caller may leave RawPath stale or skip a leading "/".
TEST(String, BuiltParts) {
  struct Built {
    URL u;
    std::string_view want;
  };
  auto path = [](std::string p, std::string raw = "") {
    URL u;
    u.Path = std::move(p);
    u.RawPath = std::move(raw);
    return u;
  };
  URL withHost = path("p");
  withHost.Host = "h";
  URL userOnly;
  userOnly.HasUser = true;
  userOnly.User = "a b";
  const Built cases[] = {
      {path("/new", "/old%41"), "/new"},
      {path("/a/b", "/a%2Fb"), "/a%2Fb"},
      {path("/a/b", "/a%2"), "/a/b"},
      {path("/a b", "/a b"), "/a%20b"},
      {path("a:b"), "./a:b"},
      {path("a/b:c"), "a/b:c"},
      {path("//x"), "/.//x"},
      {path("//"), "/.//"},
      {path("///x"), "///x"},
      {withHost, "//h/p"},
      {userOnly, "//a%20b@"},
      {URL{}, ""},
  };
  for (const Built& c : cases) {
    EXPECT_EQ(c.u.String(), c.want);
  }
}

}  // namespace
}  // namespace urlref
