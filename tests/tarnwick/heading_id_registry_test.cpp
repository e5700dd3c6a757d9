// The heading id registry: held to a plain model that stores every id it hands out and counts
// each suffix up from 1, over random takes and give-backs; and the ids and footnote references
// of a document whose list is written, cut back and written again.
#include "tarnwick/heading_id_registry.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/tarnwick/both_ways.h"

namespace tarnwick {
namespace {

class PlainRegistry {
 public:
  std::string take(const std::string& id) {
    std::string got = id;
    for (int n = 1; taken_.count(got) != 0; ++n)
      got = id + "-" + std::to_string(n);
    taken_.insert(got);
    log_.push_back(got);
    return got;
  }
  void giveBack() {
    taken_.erase(log_.back());
    log_.pop_back();
  }

 private:
  std::set<std::string> taken_;
  std::vector<std::string> log_;
};

// Ids that look like numbered ones without being what a counter writes (a leading zero, a zero,
// a number past int, a dash and nothing), bases that end in a number themselves, and the
// numbered ids of those bases.
const std::vector<std::string> kIDs = {
    "a",  "a-1",           "a-2",          "a-3", "a-01", "a-0", "a-1-1", "a-1-2",  "a-",
    "-1", "a-99999999999", "a-2147483647", "b",   "b-1",  "x2",  "x2-1",  "a-1-1-1"};

// Undo records kept as the renderer keeps them: a run of takes merged into one record, and
// given back one take at a time.
class Undoing {
 public:
  std::string take(HeadingIDRegistry& registry, const std::string& id) {
    HeadingIDRegistry::Undo u;
    const std::string got(registry.take(id, u));
    if (records_.empty() || !registry.merge(records_.back(), u)) records_.push_back(u);
    ++takes_;
    return got;
  }
  void giveBack(HeadingIDRegistry& registry) {
    if (registry.giveBack(records_.back())) records_.pop_back();
    --takes_;
  }
  std::size_t takes() const { return takes_; }

 private:
  std::vector<HeadingIDRegistry::Undo> records_;
  std::size_t takes_ = 0;
};

TEST(HeadingIDRegistry, AgreesWithPlainModel) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    HeadingIDRegistry registry;
    PlainRegistry plain;
    Undoing undo;
    std::vector<std::size_t> marks;
    std::string trace;
    for (int step = 0; step < 200; ++step) {
      const unsigned roll = rng() % 10;
      if (roll == 0) {
        marks.push_back(undo.takes());
      } else if (roll == 1 && !marks.empty()) {
        // Back to a mark, latest first, as a list that turns loose gives back what it took.
        for (; undo.takes() > marks.back(); plain.giveBack())
          undo.giveBack(registry);
        marks.pop_back();
        trace += " <";
      } else {
        // Runs of one id, which the records merge, among the others; every other round also
        // many distinct ones, which make the table grow between marks and give-backs.
        std::string id = kIDs[roll < 5 ? 0 : rng() % kIDs.size()];
        if (round % 2 == 1 && roll >= 7) id = "p" + std::to_string(rng() % 400);
        trace += " " + id;
        ASSERT_EQ(undo.take(registry, id), plain.take(id)) << trace;
      }
    }
  }
}

TEST(HeadingIDRegistry, ManyRepeatsOfAFewTexts) {
  HeadingIDRegistry registry;
  HeadingIDRegistry::Undo u;
  for (int i = 0; i < 1000; ++i)
    registry.take("x", u);
  // "x-999" was numbered after "x"; asked for itself, it is taken and numbered after itself.
  EXPECT_EQ(registry.take("x-999", u), "x-999-1");
  EXPECT_EQ(registry.take("x-1000", u), "x-1000");
  EXPECT_EQ(registry.take("x", u), "x-1001");
}

struct DocCase {
  const char* name;
  const char* md;
  const char* html;
};

// The writer cuts back a list read as tight and writes it again; what its items took is given
// back, what came before and after it is not.
TEST(HeadingIDRegistry, ListCutBackAmongOthers) {
  const Extensions ext = ExtAutoHeadingIDs | ExtExplicitHeadingIDs | ExtFootnotes;
  const std::vector<DocCase> cases = {
      {"ids before, in and after a list that turns loose",
       "# h\n\n- # h\n  # h-1 {#h}\n- b\n\n- c\n\n# h\n",
       "<h1 id=\"h\">h</h1>\n\n<ul>\n<li>\n<h1 id=\"h-1\">h</h1>\n\n<h1 "
       "id=\"h-2\">h-1</h1></li>\n\n"
       "<li><p>b</p></li>\n\n<li><p>c</p></li>\n</ul>\n\n<h1 id=\"h-3\">h</h1>\n"},
      {"footnote references before, in and after it",
       "a[^1]\n\n- b[^1]\n- c\n\n- d\n\ne[^1]\n\n[^1]: n\n",
       "<p>a<sup class=\"footnote-ref\" id=\"fnref:1\"><a href=\"#fn:1\">1</a></sup></p>\n\n"
       "<ul>\n<li><p>b<sup class=\"footnote-ref\" id=\"fnref:1:2\"><a href=\"#fn:1\">1</a></sup>"
       "</p></li>\n\n<li><p>c</p></li>\n\n<li><p>d</p></li>\n</ul>\n\n"
       "<p>e<sup class=\"footnote-ref\" id=\"fnref:1:3\"><a href=\"#fn:1\">1</a></sup></p>\n\n"
       "<div class=\"footnotes\">\n\n<hr>\n\n<ol>\n<li id=\"fn:1\"><p>n</p></li>\n</ol>\n\n"
       "</div>\n"},
  };
  for (const DocCase& c : cases)
    EXPECT_EQ(RenderBothWays(c.md, ext), c.html) << c.name;
}

}  // namespace
}  // namespace tarnwick
