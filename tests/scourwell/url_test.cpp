// The URL check of link and image addresses: which values stay, and the normal form they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scourwell/access.h"
#include "scourwell/policies.h"
#include "scourwell/sanitize.h"
#include "urlref/url.h"

namespace scourwell {
namespace {

using access = internal::policyAccess;

struct urlCase {
  std::string in;
  std::optional<std::string> want;  // nothing: the value fails
};

TEST(ValidURL, UnderUGCPolicy) {
  const Policy p = UGCPolicy();
  const urlCase cases[] = {
      {"HTTP://h/p", "http://h/p"},
      {"https://h:8080/a?q=1&r=%zz#f", "https://h:8080/a?q=1&r=%zz#f"},
      {"mailto:x", "mailto:x"},
      {"MailTo:A@B.example?subject=hi there", std::nullopt},  // the space
      {"mailto:a@b.example?subject=hi", "mailto:a@b.example?subject=hi"},
      {"/docs", "/docs"},
      {"docs/a.png", "docs/a.png"},
      {"../up", "../up"},
      {"?q", "?q"},
      {"#top", "#top"},
      {"//cdn.example/x.png", "//cdn.example/x.png"},
      {"/\xC3\xA9", "/%C3%A9"},
      {"/a%2fb", "/a%2fb"},
      {"/my page", std::nullopt},
      {"/a\tb", std::nullopt},
      {"/a\nb", std::nullopt},
      {"ftp://h/x", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},  // the normal form is empty
      {":x", std::nullopt},
      {"/a%zz", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"JaVaScRiPt:alert(1)", std::nullopt},
      {"data:text/html,<script>alert(1)</script>", std::nullopt},
      {"vbscript:msgbox", std::nullopt},
      {"java\rscript:alert(1)", std::nullopt},
      {"\x01javascript:alert(1)", std::nullopt},
      {"javascript\xEF\xBF\xBD:alert(1)", std::nullopt},
      // Decoding and re-encoding can make a scheme or an authority appear; a dot segment in
      // front keeps the reference relative.
      {"javascript%3Aalert(1)//\xC3\xA9", "./javascript:alert%281%29//%C3%A9"},
      {"%2F/evil.example/\xC3\xA9", "/.//evil.example/%C3%A9"},
      {"/%2F/evil.example/\xC3\xA9", "/.///evil.example/%C3%A9"},
      {"/%2F%2F/evil.example/\xC3\xA9", "/.////evil.example/%C3%A9"},
  };
  for (const urlCase& c : cases) {
    EXPECT_EQ(access::validURL(p, c.in), c.want) << "input: " << c.in;
  }
}

TEST(ValidURL, FollowsTheSwitches) {
  Policy unchecked = NewPolicy();
  EXPECT_EQ(access::validURL(unchecked, "javascript:x y"), "javascript:x y");

  Policy absoluteOnly = NewPolicy();
  absoluteOnly.AllowURLSchemes("https");
  EXPECT_EQ(access::validURL(absoluteOnly, "/x"), std::nullopt);
  EXPECT_EQ(access::validURL(absoluteOnly, "HTTPS://h"), "https://h");
  EXPECT_EQ(access::validURL(absoluteOnly, "http://h"), std::nullopt);
}

// The shortcut of the URL check for addresses already in normal form must say only what the
// full parse would: every text it takes parses, has that scheme, and comes back unchanged.
TEST(ValidURL, PlainAddressesAreTheirOwnNormalForm) {
  const char* pieces[] = {
      "http://",  "https://", "ftp://", "mailto:",   "HTTP://",    "/",   "//", "a", "Z", "0", ".",
      "..",       "-",        "_",      "~",         ":",          "%41", "?",  "#", "@", "[", "]",
      "\xC3\xA9", " ",        "host",   "x.example", "javascript:"};
  unsigned seed = 2024;
  int taken = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string url;
    const int parts = 1 + n % 7;
    for (int i = 0; i < parts; ++i) {
      seed = seed * 1103515245u + 12345u;
      url += pieces[(seed >> 16) % (sizeof pieces / sizeof *pieces)];
    }
    const std::optional<std::string_view> scheme = plainURLScheme(url);
    if (!scheme) continue;
    ++taken;
    const std::optional<urlref::URL> u = urlref::Parse(url);
    ASSERT_TRUE(u.has_value()) << url;
    EXPECT_EQ(u->Scheme, *scheme) << url;
    EXPECT_EQ(u->String(), url) << url;
    if (scheme->empty()) {
      EXPECT_TRUE(u->Host.empty() && !u->HasUser) << url;
    }
  }
  EXPECT_GT(taken, 1000);  // the generator reaches the shortcut often enough to mean something

  const Policy p = UGCPolicy();
  EXPECT_EQ(access::validURL(p, "https://x.example/a/B.html"), "https://x.example/a/B.html");
  EXPECT_EQ(access::validURL(p, "/docs/"), "/docs/");
  EXPECT_EQ(access::validURL(p, "ftp://x.example/a"), std::nullopt);
  EXPECT_EQ(access::validURL(p, "javascript://x.example/a"), std::nullopt);
}

// The shortcut tests its bytes through a table and its paths sixteen bytes at a time: every byte
// value at every place of hosts and paths of every length up to past two blocks must be taken or
// refused as a byte-by-byte reading of the same classes does. Each address fills a heap buffer
// of its own length, so that a read past its end shows under the address sanitiser.
TEST(ValidURL, PlainAddressesByteByByte) {
  auto hostByte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
           c == '~';
  };
  auto pathByte = [&](char c) { return hostByte(c) || c == '/' || (c >= 'A' && c <= 'Z'); };
  // The scheme the byte-by-byte reading gives, "" for a path alone, or nothing.
  auto plain = [&](std::string_view url) -> std::optional<std::string_view> {
    auto allPath = [&](std::string_view s) { return std::all_of(s.begin(), s.end(), pathByte); };
    if (url.empty()) return std::nullopt;
    if (url[0] == '/') {
      if (url.size() > 1 && url[1] == '/') return std::nullopt;
      return allPath(url) ? std::optional<std::string_view>("") : std::nullopt;
    }
    std::size_t i = 0;
    while (i < url.size() && url[i] >= 'a' && url[i] <= 'z')
      ++i;
    if (i == 0 || url.substr(i, 3) != "://") return std::nullopt;
    std::size_t h = i + 3;
    while (h < url.size() && hostByte(url[h]))
      ++h;
    if (h == i + 3) return std::nullopt;
    if (h < url.size() && url[h] != '/') return std::nullopt;
    return allPath(url.substr(h)) ? std::optional<std::string_view>(url.substr(0, i))
                                  : std::nullopt;
  };
  for (const std::string_view prefix : {"/", "https://", "https://h/", "ab://x.y"}) {
    for (std::size_t len = 0; len <= 40; ++len) {
      std::string base(prefix);
      base.append(len, 'a');
      std::vector<char> buf(base.begin(), base.end());
      const std::string_view url(buf.data(), buf.size());
      for (std::size_t at = 0; at < buf.size(); ++at) {
        for (int b = 0; b < 256; ++b) {
          std::copy(base.begin(), base.end(), buf.begin());
          buf[at] = static_cast<char>(b);
          ASSERT_EQ(plainURLScheme(url), plain(url))
              << "prefix " << prefix << ", length " << len << ", byte " << b << " at " << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace scourwell
