// The policy model, judged by what a policy built with it lets through: the builder calls, the
// default name sets, the zero policy and the rule bundles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scourwell/access.h"
#include "scourwell/helpers.h"
#include "scourwell/policy.h"
#include "scourwell/sanitize.h"

namespace scourwell {
namespace {

using access = internal::policyAccess;

// One input fragment and the exact bytes the sanitised result must equal, so attribute order,
// added quotes and letter case all count.
struct fragmentCase {
  std::string in;
  std::string want;
};

// Runs every case through the same policy. EXPECT rather than ASSERT lets the later cases run
// after a mismatch, and the streamed input tells which one failed.
void expectFragments(const Policy& p, const std::vector<fragmentCase>& cases) {
  for (const fragmentCase& c : cases) {
    EXPECT_EQ(p.SanitizeBytes(c.in), c.want) << "input: " << c.in;
  }
}

TEST(Builder, NamesAreLowerCased) {
  Policy p;
  p.AllowElements("H1");
  p.AllowAttrs("HREF", "Title").OnElements("A");
  p.AllowAttrs("DIR").Globally();
  p.AllowURLSchemes("HTTP");
  expectFragments(
      p, {
             {"<h1 dir=x>t</h1>", R"(<h1 dir="x">t</h1>)"},
             {R"(<a href="HTTP://h/" title=T>l</a>)", R"(<a href="http://h/" title="T">l</a>)"},
             {R"(<a href="https://h/">l</a>)", "l"},  // only http was allowed
         });
}

TEST(Builder, RulesAccumulateAndLaterRulesReplaceEarlierOnes) {
  Policy p;
  p.AllowAttrs("alt").Matching(Paragraph).OnElements("img", "area");
  // Replaces the rule for alt on img alone. The area element keeps the Paragraph rule, which
  // refuses the colon in "x: y", so the first area loses its one attribute and disappears with it.
  p.AllowAttrs("alt").OnElements("img");  // no pattern: img's alt accepts every value
  p.AllowElements("img", "p");            // img keeps its rules
  p.AllowAttrs("title").Matching(Paragraph).Globally();
  // Global rules are replaced in the same way. "12" would pass both patterns, so "ab", which
  // Paragraph accepts and Integer refuses, is the value that tells them apart.
  p.AllowAttrs("title").Matching(Integer).Globally();
  expectFragments(p, {
                         {R"(<img alt="x: y">)", R"(<img alt="x: y">)"},
                         {R"(<area alt="x: y"><area alt="x">)", R"(<area alt="x">)"},
                         {R"(<p title="12">a</p>)", R"(<p title="12">a</p>)"},
                         {R"(<p title="ab">a</p>)", "a"},  // the Paragraph rule was replaced
                     });
}

TEST(Builder, SchemesAccumulate) {
  Policy p;
  p.AllowAttrs("href").OnElements("a");
  // "HTTP" repeats "http" once lowered, and the repeat must do no harm. The next call adds https
  // without dropping the schemes allowed here.
  p.AllowURLSchemes("http", "HTTP", "mailto");
  p.AllowURLSchemes("https");
  for (const char* url : {"http://h/", "https://h/", "mailto:x"}) {
    EXPECT_EQ(access::validURL(p, url), url);
  }
  EXPECT_EQ(access::validURL(p, "ftp://h/"), std::nullopt);
  EXPECT_EQ(access::validURL(p, "/relative"),
            std::nullopt);  // not allowed without AllowStandardURLs
}

TEST(Builder, UncompletedBuilderChangesNothing) {
  Policy p = NewPolicy();
  p.AllowElements("p");
  // A rule takes effect when OnElements or Globally completes it. Here the chain stops before
  // either, with and without a pattern, so x and y must both be dropped. The p still stands
  // because NewPolicy lets it be written without attributes.
  p.AllowAttrs("x").Matching(Integer);
  p.AllowAttrs("y");
  expectFragments(p, {{"<p x=1 y=2>a</p>", "<p>a</p>"}});
}

TEST(Builder, EveryOperationWorksOnAZeroPolicy) {
  const std::function<void(Policy&)> ops[] = {
      [](Policy& p) { p.AllowElements("p"); },
      [](Policy& p) { p.AllowAttrs("x").OnElements("p"); },
      [](Policy& p) { p.AllowAttrs("x").Globally(); },
      [](Policy& p) { p.AllowURLSchemes("http"); },
      [](Policy& p) { p.AllowStandardURLs(); },
      [](Policy& p) { p.AllowTables(); },
      [](Policy& p) { access::addDefaultElementsWithoutAttrs(p); },
      [](Policy& p) { access::addDefaultSkipElementContent(p); },
  };
  for (const auto& op : ops) {
    // Each operation gets its own untouched policy, so none can lean on state that an earlier one
    // set up.
    Policy zero;
    op(zero);
    EXPECT_TRUE(access::view(zero).initialized);
  }
  Policy zero;
  // Attributes can be allowed on p without the defaults of NewPolicy. The first p keeps x and is
  // written; the second has no attribute, and a zero policy lists no elements that may stand bare,
  // so its tags go and "b" stays.
  zero.AllowAttrs("x").OnElements("p");
  expectFragments(zero, {{"<p x=1>a</p><p>b</p>", R"(<p x="1">a</p>b)"}});
}

// Which allowed elements stand without attributes: a sample of the default set, and the
// elements the set leaves out.
TEST(NewPolicy, ElementsWrittenWithoutAttributes) {
  const struct {
    const char* name;
    bool stands;
  } cases[] = {
      {"abbr", true}, {"blockquote", true}, {"br", true},        {"col", true},
      {"del", true},  {"details", true},    {"h6", true},        {"li", true},
      {"q", true},    {"svg", true},        {"time", true},      {"wbr", true},
      {"a", false},   {"area", false},      {"bdo", false},      {"img", false},
      {"map", false}, {"meter", false},     {"progress", false}, {"x-custom", false},
  };
  for (const auto& c : cases) {
    // A fresh policy with one allowed element, so the answer depends on the default set alone.
    // x-custom shows that allowing an element does not by itself let it stand bare.
    Policy p = NewPolicy();
    p.AllowElements(c.name);
    const std::string name = c.name;
    // Void elements such as br get an end tag here too, and the expected output keeps it.
    const std::string tagged = "<" + name + ">t</" + name + ">";
    EXPECT_EQ(p.SanitizeBytes(tagged), c.stands ? tagged : "t") << name;
  }
}

// An element that is not allowed normally loses its tags and keeps its text, as p, b and div do.
// The others here lose their content as well, and the trailing y shows that skipping stops at the
// end tag.
TEST(NewPolicy, AllowsNothingAndSkipsTheContentOfSome) {
  expectFragments(NewPolicy(), {
                                   {"<p>a</p><b>b</b>", "ab"},
                                   {"<iframe>x</iframe>y", "y"},
                                   {"<object>x</object>y", "y"},
                                   {"<frameset>x</frameset><nostyle>x</nostyle>y", "y"},
                                   {"<div>x</div>y", "xy"},
                               });
}

// Unlike a policy that only lists schemes, this bundle also accepts relative URLs, and it adds
// rel="nofollow" to links that had no rel.
TEST(Bundles, StandardURLs) {
  Policy p = NewPolicy();
  p.AllowAttrs("href").OnElements("a");
  p.AllowStandardURLs();
  expectFragments(
      p, {
             {"<a href=/x>l</a>", R"(<a href="/x" rel="nofollow">l</a>)"},
             {"<a href=MAILTO:x>l</a>", R"(<a href="mailto:x" rel="nofollow">l</a>)"},
             {R"(<a href="https://h/">l</a>)", R"(<a href="https://h/" rel="nofollow">l</a>)"},
             {R"(<a href="ftp://h/">l</a>)", "l"},
         });
}

// The second case fails on every attribute: the values of dir, lang, id and title are refused, and
// class was never allowed. x-el cannot stand bare, so only "t" is left; the third case shows that
// one accepted id is enough to keep it.
TEST(Bundles, StandardAttributesOnEveryAllowedElement) {
  Policy p = NewPolicy();
  p.AllowElements("p", "x-el");
  p.AllowStandardAttributes();
  expectFragments(p, {
                         {R"(<p dir=RTL lang=en-GB id=a:b title="Fig. 1">t</p>)",
                          R"(<p dir="RTL" lang="en-GB" id="a:b" title="Fig. 1">t</p>)"},
                         {R"(<x-el dir=up lang=1 id=$ title=a:b class=c>t</x-el>)", "t"},
                         {R"(<x-el id=a>t</x-el>)", R"(<x-el id="a">t</x-el>)"},
                     });
}

// A refused attribute is dropped by itself: the space in "a b" costs the image its src but not its
// alt. When all four are refused, nothing is left to write.
TEST(Bundles, Images) {
  Policy p = NewPolicy();
  p.AllowImages();
  expectFragments(p, {
                         {R"(<img src="/i.png" align=LEFT alt="A cat" width=50% height=20>)",
                          R"(<img src="/i.png" align="LEFT" alt="A cat" width="50%" height="20">)"},
                         {R"(<img src="javascript:x" align=up alt="a: b" width=1px>)", ""},
                         {R"(<img src="a b" alt="ok">)", R"(<img alt="ok">)"},
                     });
}

// Refused values leave bare tags here, not bare text, because ol and li may stand without
// attributes.
TEST(Bundles, Lists) {
  Policy p = NewPolicy();
  p.AllowLists();
  expectFragments(
      p, {
             {R"(<ol type=A><li type=i value=3>x</li></ol><ul type=disc><li>y</li></ul>)",
              R"(<ol type="A"><li type="i" value="3">x</li></ol><ul type="disc"><li>y</li></ul>)"},
             {R"(<ol type=ii><li value=-1>x</li></ol>)", "<ol><li>x</li></ol>"},
             {"<dl><dt>t</dt><dd>d</dd></dl>", "<dl><dt>t</dt><dd>d</dd></dl>"},
         });
}

TEST(Bundles, Tables) {
  Policy p = NewPolicy();
  p.AllowTables();
  // Already in the form the sanitiser writes, with quoted values and lower-case names, so it must
  // come back byte for byte. It spreads the allowed attributes over the table elements, the empty
  // nowrap value included.
  const std::string table =
      R"(<table width="100%" height="2" summary="Sums"><caption>c</caption>)"
      R"(<colgroup span="2" align="left" valign="top" width="1" height="1"><col span="1"></colgroup>)"
      R"(<thead align="center" valign="middle"><tr align="right"><th scope="col">h</th></tr></thead>)"
      R"(<tbody valign="bottom"><tr><td abbr="a" colspan="2" rowspan="1" headers="h1 h2" )"
      R"(nowrap="" width="5%" height="3" valign="baseline" align="char">d</td></tr></tbody>)"
      R"(<tfoot align="justify"><tr><td>f</td></tr></tfoot></table>)";
  expectFragments(p, {
                         {table, table},
                         {R"(<table summary="a;b" width="wide"><tr valign="up"><td scope="x" )"
                          R"(colspan="-1" headers="a,b">d</td></tr></table>)",
                          "<table><tr><td>d</td></tr></table>"},
                     });
}

// A policy reads its tables where they are, in constant data or in another policy's storage,
// until it is built on: then it copies them, and neither policy sees the other's changes. Each
// copy outlives its source here, so that a view left pointing into the source would be caught
// under the address sanitiser.
TEST(Builder, CopiesAreIndependent) {
  const std::string probe = R"(<p title="t">p</p><kbd>k</kbd><b x="1">b</b><a href="/a">a</a>)";
  // Held by pointer so that the source can be destroyed before its copies are used.
  auto built = std::make_unique<Policy>(NewPolicy());
  built->AllowElements("p");
  built->AllowAttrs("href").OnElements("a");
  Policy copy = *built;
  copy.AllowElements("kbd");
  Policy assigned;
  assigned = *built;
  assigned.AllowAttrs("x").OnElements("b");
  // Taken after both copies were changed: kbd and b still lose their tags, so nothing flowed back
  // into the source.
  const std::string before = built->SanitizeBytes(probe);
  EXPECT_EQ(before, R"(<p>p</p>kb<a href="/a">a</a>)");
  // The opposite direction: a change to the source after copying. The title may show up in the
  // moved policy, which takes over this state, but not in copy or assigned.
  built->AllowAttrs("title").Globally();
  Policy moved = std::move(*built);
  // Must come before the three checks below, which would otherwise not notice a copy that still
  // reads the source's storage.
  built.reset();
  EXPECT_EQ(copy.SanitizeBytes(probe), R"(<p>p</p><kbd>k</kbd>b<a href="/a">a</a>)");
  EXPECT_EQ(assigned.SanitizeBytes(probe), R"(<p>p</p>k<b x="1">b</b><a href="/a">a</a>)");
  EXPECT_EQ(moved.SanitizeBytes(probe), R"(<p title="t">p</p>kb<a href="/a">a</a>)");
  // The source's default sets are untouched by all of it.
  EXPECT_EQ(NewPolicy().SanitizeBytes(probe), "pkba");
}

TEST(Bundles, RunningTwiceIsRunningOnce) {
  const std::string probe =
      R"(<a href="/x">a</a><img src="/i" alt="i"><ol type="1"><li value="2">l</li></ol>)"
      R"(<table width="1"><tr><td colspan="2">c</td></tr></table><p dir="rtl" lang="en">p</p>)";
  // Pointers to member functions, so one body serves all five bundles.
  for (Policy& (Policy::*bundle)() :
       {&Policy::AllowStandardURLs, &Policy::AllowStandardAttributes, &Policy::AllowImages,
        &Policy::AllowLists, &Policy::AllowTables}) {
    Policy once = NewPolicy();
    // The p and the link give the bundles for attributes and URLs something to act on; neither
    // adds elements of its own to the probe's result.
    once.AllowElements("p");
    once.AllowAttrs("href").OnElements("a");
    (once.*bundle)();
    // Copied after the first run, so the two policies differ by exactly one more run. Their
    // outputs are compared with each other, so the test needs no expected text per bundle.
    Policy twice = once;
    (twice.*bundle)();
    EXPECT_EQ(twice.SanitizeBytes(probe), once.SanitizeBytes(probe));
  }
}

// The bundles run after the custom rules and add rules to the same elements, img and ol. Both
// kinds must survive: start comes from the rule set here, type from AllowLists. The usemap rule
// has no pattern, so a value with a space still passes.
TEST(Bundles, KeepRulesTheyDoNotTouch) {
  Policy p = NewPolicy();
  p.AllowAttrs("usemap").OnElements("img");
  p.AllowAttrs("start").Matching(Integer).OnElements("ol");
  p.AllowImages();
  p.AllowLists();
  expectFragments(p, {
                         {R"(<img usemap="any thing">)", R"(<img usemap="any thing">)"},
                         {R"(<ol start="3" type="a"><li>x</li></ol>)",
                          R"(<ol start="3" type="a"><li>x</li></ol>)"},
                     });
}

}  // namespace
}  // namespace scourwell
