// The policy's switches as builder calls, judged by what the pass writes with each on and off,
// and the check of a policy's patterns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scourwell/helpers.h"
#include "scourwell/pattern.h"
#include "scourwell/policies.h"
#include "scourwell/policy.h"

namespace scourwell {
namespace {

struct fragmentCase {
  std::string in;
  std::string want;
};

void expectFragments(const Policy& p, const std::vector<fragmentCase>& cases) {
  for (const fragmentCase& c : cases) {
    EXPECT_EQ(p.SanitizeBytes(c.in), c.want) << "input: " << c.in;
  }
}

// Links and image maps with the standard URL check, but without its nofollow on every link.
Policy linkPolicy() {
  Policy p = NewPolicy();
  p.AllowAttrs("href", "rel").OnElements("a", "area", "link");
  p.AllowStandardURLs().RequireNoFollow(false);
  return p;
}

TEST(Switches, ChainOnTheSamePolicyAndTurnOff) {
  Policy p = NewPolicy();
  Policy& chained = p.AllowElements("p")
                        .RequireNoFollow()
                        .RequireNoFollowFullyQualifiedLinks()
                        .AddTargetBlankToFullyQualifiedLinks()
                        .AddSpaces()
                        .AllowDocType()
                        .RequireParseableURLs()
                        .AllowRelativeURLs()
                        .AllowStandardAttributes();
  EXPECT_EQ(&chained, &p);
  p.AddSpaces(false).AllowDocType(false);
  EXPECT_EQ(p.SanitizeBytes("<!DOCTYPE html><p>a<x>b</x></p>"), "<p>ab</p>");

  expectFragments(linkPolicy(),
                  {{R"(<a href="https://h/">l</a>)", R"(<a href="https://h/">l</a>)"}});
  // The standard URLs' nofollow, and the URL check itself, follow their switches too.
  Policy unchecked = linkPolicy();
  unchecked.RequireNoFollow().RequireParseableURLs(false);
  expectFragments(unchecked, {{R"(<a href="HTTPS://h/ x">l</a>)",
                               R"(<a href="HTTPS://h/ x" rel="nofollow">l</a>)"}});
  Policy absolute = linkPolicy();
  absolute.AllowRelativeURLs(false);
  expectFragments(absolute, {{R"(<a href="/x">l</a>)", "l"}});
}

TEST(Switches, NoFollowOnlyOnLinksWithAHost) {
  Policy p = linkPolicy();
  p.RequireNoFollowFullyQualifiedLinks();
  expectFragments(
      p,
      {
          {R"(<a href="https://h.example/x">l</a>)",
           R"(<a href="https://h.example/x" rel="nofollow">l</a>)"},
          {R"(<a href="//h.example/x">l</a>)", R"(<a href="//h.example/x" rel="nofollow">l</a>)"},
          {R"(<area href="HTTP://h/" rel="tag">)", R"(<area href="http://h/" rel="tag nofollow">)"},
          {R"(<link href="https://h/" rel="nofollow me">)",
           R"(<link href="https://h/" rel="nofollow me">)"},
          // No host: the site's own pages and mail addresses.
          {R"(<a href="/x">l</a>)", R"(<a href="/x">l</a>)"},
          {R"(<a href="x.html" rel="next">l</a>)", R"(<a href="x.html" rel="next">l</a>)"},
          {R"(<a href="mailto:x@h.example">l</a>)", R"(<a href="mailto:x@h.example">l</a>)"},
          // Any href with a host counts, not only the first.
          {R"(<a href="/x" href="https://h/">l</a>)",
           R"(<a href="/x" href="https://h/" rel="nofollow">l</a>)"},
      });
}

TEST(Switches, TargetBlankAndNoOpenerOnLinksWithAHost) {
  Policy p = linkPolicy();
  p.AllowAttrs("target").OnElements("a", "link");
  p.AddTargetBlankToFullyQualifiedLinks();
  expectFragments(
      p, {
             {R"(<a href="https://h/">l</a>)",
              R"(<a href="https://h/" target="_blank" rel="noopener">l</a>)"},
             {R"(<a href="https://h/" target="_self" rel="me">l</a>)",
              R"(<a href="https://h/" target="_blank" rel="me noopener">l</a>)"},
             {R"(<area href="//h/" rel="noopener">)",
              R"(<area href="//h/" rel="noopener" target="_blank">)"},
             // A link element opens nothing, and links within the site stay as they are.
             {R"(<link href="https://h/" rel="x">)", R"(<link href="https://h/" rel="x">)"},
             {R"(<a href="/x" target="_self">l</a>)", R"(<a href="/x" target="_self">l</a>)"},
             {R"(<a target="_top">l</a>)", R"(<a target="_top">l</a>)"},
         });
  // With nofollow on every link, both words.
  p.RequireNoFollow();
  expectFragments(p, {{R"(<a href="https://h/">l</a>)",
                       R"(<a href="https://h/" rel="nofollow noopener" target="_blank">l</a>)"},
                      {R"(<a href="/x">l</a>)", R"(<a href="/x" rel="nofollow">l</a>)"}});
}

TEST(Switches, SpacesWhereTagsAreDropped) {
  Policy p = UGCPolicy();
  p.AddSpaces();
  expectFragments(p, {
                         {"a<x>b</x>c", "a b c"},
                         {"<x/>a<x/>", " a "},
                         // An a without attributes is dropped with its end tag; one element whose
                         // content is dropped is one space, its end tag inside it.
                         {"a<a>b</a>c", "a b c"},
                         {"a<script>x<b>y</b></script>b", "a b"},
                         {"<object><x>y</x></object>z", " z"},
                         // Kept tags and other tokens take no space.
                         {"<p>a<!-- c -->b</p>", "<p>ab</p>"},
                         {"<!DOCTYPE html>a", "a"},
                     });
  EXPECT_EQ(UGCPolicy().SanitizeBytes("a<x>b</x>c"), "abc");
}

TEST(Switches, DocTypeKeptWhenAllowed) {
  Policy p = UGCPolicy();
  p.AllowDocType();
  expectFragments(
      p, {
             {"<!DOCTYPE html><p>x</p>", "<!DOCTYPE html><p>x</p>"},
             {"<!doctype HTML>", "<!DOCTYPE html>"},
             // The name alone, as the tokenizer reads it: identifiers after it are not kept.
             {R"(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01//EN">)", "<!DOCTYPE html>"},
             {R"(<!DOCTYPE a"<b'& c>)", "<!DOCTYPE a&#34;&lt;b&#39;&amp;>"},
             {"<!DOCTYPE>", "<!DOCTYPE>"},
             // Not where content is dropped.
             {"<script><!DOCTYPE html></script><object><!DOCTYPE html></object>x", "x"},
         });
}

TEST(Switches, ThePackagesPoliciesHaveThemOff) {
  // What each would add or keep, through the UGC policy and a bundle-built policy alike.
  const std::string probe = R"(<!DOCTYPE html>a<x>b</x><a href="https://h/">l</a>)";
  const std::string want = R"(ab<a href="https://h/" rel="nofollow">l</a>)";
  EXPECT_EQ(UGCPolicy().SanitizeBytes(probe), want);
  Policy built = NewPolicy();
  built.AllowAttrs("href").OnElements("a");
  built.AllowStandardURLs();
  EXPECT_EQ(built.SanitizeBytes(probe), want);
}

TEST(CheckPatterns, GivesWhatRE2RejectsWithoutPrinting) {
  static const Pattern bad("([a-z]");
  static const Pattern alsoBad("x{2,1}");
  static const Pattern good("^[a-z]+$");
  Policy p = NewPolicy();
  p.AllowAttrs("title").Matching(bad).OnElements("p", "span");
  p.AllowAttrs("lang").Matching(bad).Globally();
  p.AllowAttrs("dir").Matching(alsoBad).Globally();
  p.AllowAttrs("class").Matching(good).OnElements("p");
  testing::internal::CaptureStderr();
  const std::vector<PatternError> errors = p.CheckPatterns();
  // A bad pattern fails closed: its attribute goes.
  EXPECT_EQ(p.SanitizeBytes(R"(<p title="a" lang="a" dir="aa" class="a">x</p>)"),
            R"(<p class="a">x</p>)");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(errors.size(), 2u);
  for (const PatternError& e : errors) {
    EXPECT_TRUE(e.pattern == bad.Source() || e.pattern == alsoBad.Source()) << e.pattern;
    EXPECT_FALSE(e.error.empty()) << e.pattern;
  }
  EXPECT_NE(errors[0].pattern, errors[1].pattern);
  EXPECT_EQ(bad.Error(), errors[0].pattern == bad.Source() ? errors[0].error : errors[1].error);
  EXPECT_EQ(good.Error(), "");
}

TEST(CheckPatterns, ThePackagesPoliciesCompileAndCheckingCompilesNone) {
  const std::size_t compiled = Pattern::CompiledCount();
  EXPECT_TRUE(UGCPolicy().CheckPatterns().empty());
  Policy p = NewPolicy();
  p.AllowStandardAttributes().AllowImages().AllowLists().AllowTables();
  EXPECT_TRUE(p.CheckPatterns().empty());
  EXPECT_EQ(Pattern::CompiledCount(), compiled);
}

}  // namespace
}  // namespace scourwell
