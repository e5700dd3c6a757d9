// Hostile input to the pass: megabytes of unclosed tags, deep skip-content nesting, attribute
// values of a megabyte, invalid UTF-8. Each family must give the right output and grow
// linearly: four times the input may take at most ten times as long (a quadratic pass takes
// sixteen times).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include <time.h>

#include "scourwell/policies.h"
#include "scourwell/sanitize.h"

namespace scourwell {
namespace {

// Callers divide n by the length of the piece, and the division rounds down, so an input can be a
// little shorter than n: 262144 / 3 gives 87381 tags <b>, or 262143 bytes.
std::string repeat(std::string_view s, std::size_t times) {
  std::string out;
  out.reserve(s.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    out += s;
  return out;
}

// Input and output are both functions of n so that one entry serves both sizes. The two must use
// the same divisor, or the expected text has a different number of pieces.
struct family {
  const char* name;
  std::function<std::string(std::size_t n)> input;     // about n bytes
  std::function<std::string(std::size_t n)> expected;  // the output for input(n)
};

std::vector<family> families() {
  return {
      {"unclosed allowed tags", [](std::size_t n) { return repeat("<b>", n / 3); },
       [](std::size_t n) { return repeat("<b>", n / 3); }},
      {"nested skip-content elements",
       [](std::size_t n) {
         // An opening and a closing tag take 8 + 9 = 17 bytes. Only y lies outside the outermost
         // object, so the pass must count the nesting: ending the skip at the first closing tag
         // would be wrong.
         return repeat("<object>", n / 17) + "x" + repeat("</object>", n / 17) + "y";
       },
       [](std::size_t) { return std::string("y"); }},
      {"unclosed skip-content elements",
       [](std::size_t n) { return "a" + repeat("<object><b>x</b>", n / 16); },
       [](std::size_t) { return std::string("a"); }},
      {"nested elements that lose their tags",
       [](std::size_t n) { return repeat("<a>", n / 7) + "x" + repeat("</a>", n / 7); },
       [](std::size_t) { return std::string("x"); }},
      {"ASCII attribute values",
       [](std::size_t n) {
         // Three values of n / 3 bytes each. The lang value, all digits, is expected to be
         // dropped, while src and alt stay.
         return R"(<img src="/)" + std::string(n / 3, 'a') + R"(" alt=")" +
                std::string(n / 3, 'b') + R"(" lang=")" + std::string(n / 3, '1') + R"(">)";
       },
       [](std::size_t n) {
         return R"(<img src="/)" + std::string(n / 3, 'a') + R"(" alt=")" +
                std::string(n / 3, 'b') + R"(">)";
       }},
      {"non-ASCII attribute values",
       [](std::size_t n) {
         // Each é is two bytes, so two values of n / 4 repeats make about n bytes. The id is
         // expected to go and the title to stay.
         return R"(<abbr title=")" + repeat("\xC3\xA9", n / 4) + R"(" id=")" +
                repeat("\xC3\xA9", n / 4) + R"(">)";
       },
       [](std::size_t n) { return R"(<abbr title=")" + repeat("\xC3\xA9", n / 4) + R"(">)"; }},
      {"invalid UTF-8 in attribute values",
       [](std::size_t n) {
         // The title is expected to be dropped, while lang stays with its invalid bytes unchanged.
         return R"(<abbr title=")" + repeat("\xFF\xC3", n / 4) + R"(" lang="en)" +
                repeat("\xFE", n / 2) + R"(">x</abbr>)";
       },
       [](std::size_t n) { return R"(<abbr lang="en)" + repeat("\xFE", n / 2) + R"(">x</abbr>)"; }},
      {"a long URL with escapes",
       [](std::size_t n) { return R"(<a href="/)" + repeat("%41", n / 3) + R"(">t</a>)"; },
       [](std::size_t n) {
         // The escapes must come out as written, not decoded to the letter A, and the link gains
         // rel="nofollow".
         return R"(<a href="/)" + repeat("%41", n / 3) + R"(" rel="nofollow">t</a>)";
       }},
      {"many attributes on a link",
       [](std::size_t n) { return R"(<area href="/m")" + repeat(R"( rel="t")", n / 8) + ">"; },
       [](std::size_t n) {
         // Every repeated rel gets its own nofollow, so 8 bytes of input become 17 of output, and
         // the output is about twice the input.
         return R"(<area href="/m")" + repeat(R"( rel="t nofollow")", n / 8) + ">";
       }},
      {"an unclosed tag", [](std::size_t n) { return "t<b title='" + std::string(n, 'x'); },
       [](std::size_t) { return std::string("t"); }},
      {"an unclosed comment", [](std::size_t n) { return "t<!--" + repeat("<b>", n / 3); },
       [](std::size_t) { return std::string("t"); }},
      {"an unclosed raw-text element",
       [](std::size_t n) { return "t<textarea>" + repeat("<b>", n / 3); },
       [](std::size_t n) { return "t" + repeat("&lt;b&gt;", n / 3); }},
      {"text that looks like references",
       [](std::size_t n) { return "&" + std::string(n, 'a') + ";"; },
       [](std::size_t n) { return "&amp;" + std::string(n, 'a') + ";"; }},
  };
}

// The input fed to a Sanitizer in pieces of 1 KB, as a page's HTML comes (in larger ones).
std::string inPieces(const std::string& in) {
  // Built on the first call and kept, so its cost does not return with every timed run, and it
  // outlives each Sanitizer that uses it.
  static const Policy policy = UGCPolicy();
  Sanitizer s(policy, in.size(), 0);
  // The cuts fall inside tokens: 1024 is 3 * 341 + 1, so with repeated <b> the first piece ends on
  // a lone <. What is held back at the end is settled by Finish.
  for (std::size_t at = 0; at < in.size(); at += 1024)
    s.Feed(std::string_view(in).substr(at, 1024));
  return s.Finish();
}

// The CPU time of this thread, not the wall clock: on a loaded machine a run may wait longer
// for a core than it works, and the waits would decide the ratio.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double secondsFor(const std::string& in,
                  const std::function<std::string(const std::string&)>& sanitize) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double start = threadSeconds();
    std::string out = sanitize(in);
    best = std::min(best, threadSeconds() - start);
  }
  return best;
}

TEST(Cost, HostileInputIsHandledInLinearTime) {
  constexpr std::size_t kSmall = 1 << 18;
  for (const family& f : families()) {
    SCOPED_TRACE(f.name);
    const std::string small = f.input(kSmall);
    const std::string large = f.input(4 * kSmall);
    // The output is checked before any timing, since a fast pass with wrong output proves nothing.
    // A failure ends the test, and the families after it are not tried.
    ASSERT_EQ(UGCPolicy().SanitizeBytes(large), f.expected(4 * kSmall));
    const auto whole = [](const std::string& in) { return UGCPolicy().SanitizeBytes(in); };
    const double t1 = secondsFor(small, whole);
    const double t4 = secondsFor(large, whole);
    // The 0.05 s keeps noise from failing very short runs. With t1 = 0.02 s the limit is 0.25 s:
    // linear growth takes about 0.08 s and passes, quadratic growth about 0.32 s and fails.
    EXPECT_LT(t4, 10 * t1 + 0.05) << "t(n)=" << t1 << "s t(4n)=" << t4 << "s";
  }
}

// Fed in pieces, a token that never ends keeps everything after it held back: reading that
// again for every piece would be quadratic.
TEST(Cost, HostileInputInPiecesIsHandledInLinearTime) {
  constexpr std::size_t kSmall = 1 << 18;
  for (const family& f : families()) {
    SCOPED_TRACE(f.name);
    const std::string small = f.input(kSmall);
    const std::string large = f.input(4 * kSmall);
    // Expects the same text as the whole-input test, so where the pieces are cut must not show in
    // the output. The large input comes in about 1024 pieces, the small one in about 256.
    ASSERT_EQ(inPieces(large), f.expected(4 * kSmall));
    const double t1 = secondsFor(small, inPieces);
    const double t4 = secondsFor(large, inPieces);
    EXPECT_LT(t4, 10 * t1 + 0.05) << "t(n)=" << t1 << "s t(4n)=" << t4 << "s";
  }
}

}  // namespace
}  // namespace scourwell
