// Emphasis: openers of one, two and three delimiters, the closer search with its backtick and
// bracket stretches, and the triple rule's hand-over.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "inline_fixture.h"
#include "tarnwick/inline.h"

namespace tarnwick {
namespace {

using testing::inlines;
using testing::runCases;

TEST(Emphasis, OpenersAndClosers) {
  runCases({
      {"single", "*foo*", "T'' Em[T'foo']"},
      {"double", "**foo**", "T'' St[T'foo']"},
      {"triple", "***foo***", "T'' St[Em[T'foo']]"},
      {"underscores", "_a_ __b__ ___c___", "T'' Em[T'a'] T' ' St[T'b'] T' ' St[Em[T'c']]"},
      {"inside words", "snake_case_name", "T'snake' Em[T'case'] T'name'"},
      {"inside words with stars", "foo*bar*baz", "T'foo' Em[T'bar'] T'baz'"},
      {"opener followed by white space", "a * b*", "T'a * b*'"},
      {"candidate preceded by white space", "a *b *c", "T'a *b *c'"},
      {"tab and line feed count as white space", "*a\t* *\nb*", "T'*a\\t* *\\nb*'"},
      {"the two delimiters never close each other", "*a_ _b*", "T'' Em[T'a_ _b']"},
      {"a single opener fails at a pair; the pair opens", "*foo **bar** baz*",
       "T'*foo ' St[T'bar'] T' baz*'"},
      {"a double opener fails; the second delimiter opens", "**foo*", "T'*' Em[T'foo']"},
      {"nested different delimiters", "*_foo_*", "T'' Em[T'' Em[T'foo']]"},
      {"four delimiters open nothing here", "****a****", "T'*' St[Em[T'a']] T'*'"},
      {"too short to open", "*", "T'*'"},
      {"too short for a single", "*a", "T'*a'"},
      {"a run that ends the text", "a**", "T'a**'"},
      {"an escaped closer is skipped", "*a\\*b*", "T'' Em[T'a' T'*' T'b']"},
      {"an escaped opener is text", "\\*a*", "T'' T'*' T'a*'"},
      {"a double closes on the first pair not after white space", "**a *b* c**",
       "T'' St[T'a ' Em[T'b'] T' c']"},
      {"a pair after white space ends the double search", "**a **b**", "T'**a ' St[T'b']"},
      {"emphasis content is parsed again", "*a `b` [c](/d)*",
       "T'' Em[T'a ' C'b' T' ' Link(/d)[T'c']]"},
  });
}

TEST(Emphasis, TripleHandOver) {
  // A triple opener whose first candidate is a pair or a single delimiter hands the text on
  // to the single or double rule; that text starts with delimiters, so it finds no closer,
  // and the scanner tries the rest of the run.
  runCases({
      {"pair closer", "***foo**", "T'*' St[T'foo']"},
      {"single closer", "***foo*", "T'**' Em[T'foo']"},
      {"pair closer then more text", "***foo** bar*", "T'*' St[T'foo'] T' bar*'"},
      {"candidate after white space", "***foo ***", "T'***foo ***'"},
  });
}

TEST(Emphasis, ClosersSkipCodeAndLinks) {
  runCases({
      {"a star inside backticks does not close", "*a `*` b*", "T'' Em[T'a ' C'*' T' b']"},
      {"an unclosed backtick returns the first delimiter after it", "*a `b* c",
       "T'' Em[T'a `b'] T' c'"},
      {"a star in link text does not close", "*a [b*](/u) c*",
       "T'' Em[T'a ' Link(/u)[T'b*'] T' c']"},
      {"a star in the parentheses after a bracket stretch closes", "*a [b](/u*) c*",
       "T'' Em[T'a [b](/u'] T') c*'"},
      {"a bracket stretch with no link after returns its delimiter", "*a [b* c] d*",
       "T'' Em[T'a [b'] T' c] d*'"},
      {"an unclosed bracket returns its delimiter", "*a [b* c", "T'' Em[T'a [b'] T' c'"},
      {"a delimiter in the parenthesis part is the closer", "*a [b] (c* d)",
       "T'' Em[T'a [b] (c'] T' d)'"},
      {"line feeds and spaces between the parts", "*a [b]\n (c* d)",
       "T'' Em[T'a [b]\\n (c'] T' d)'"},
  });
}

TEST(Emphasis, EmptyOrDroppedContent) {
  EXPECT_EQ(testing::render("*foo*"), "<p><em>foo</em></p>\n");
  EXPECT_EQ(testing::render("***foo***"), "<p><strong><em>foo</em></strong></p>\n");
  EXPECT_EQ(testing::render("a **b** c"), "<p>a <strong>b</strong> c</p>\n");
}

TEST(HelperFindEmphChar, Positions) {
  struct Row {
    std::string_view text;
    char c;
    std::size_t want;
  } rows[] = {
      {"", '*', 0},
      {"abc", '*', 0},
      {"ab*", '*', 2},
      {"*ab", '*', 0},  // a candidate at position 0 counts as none
      {"a_b*", '*', 3},
      {"a\\*b*", '*', 4},
      {"a\\`b*`*", '*', 4},
      {"a`*`b*", '*', 5},
      {"a`*b", '*', 2},    // no closing backtick: the fallback
      {"a`b", '*', 0},     // ... and none
      {"a[*]b*", '*', 2},  // a bracket stretch with no link after: the fallback
      {"a[b]c*", '*', 5},  // no fallback: the search goes on from the byte after
      {"a[*](*)*", '*', 7},
      {"a[b](*)*", '*', 5},  // no fallback: the first delimiter in the
                             // parentheses
      {"a[b][c*]d*", '*', 6},
      {"a[b] \n [*]*", '*', 8},
      {"a[b](c", '*', 0},
      {"a[*](c", '*', 2},
      {"a[*", '*', 2},
      {"a[b", '*', 0},
      {"a\\[*]*", '*', 3},  // an escaped bracket starts no stretch
  };
  for (const Row& r : rows)
    EXPECT_EQ(helperFindEmphChar(r.text, r.c), r.want) << r.text;
}

TEST(Emphasis, HelpersReportCountsWithoutOpeners) {
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  InlineResult r = helperEmphasis(*p, "foo* x", '*');
  EXPECT_EQ(r.consumed, 4u);
  ASSERT_NE(r.node, nullptr);
  EXPECT_EQ(r.node->Type, NodeType::Emph);
  r = helperDoubleEmphasis(*p, "foo** x", '*');
  EXPECT_EQ(r.consumed, 5u);
  r = helperTripleEmphasis(*p, "***foo*** x", 3, '*');
  EXPECT_EQ(r.consumed, 6u);
  ASSERT_NE(r.node, nullptr);
  EXPECT_EQ(r.node->Type, NodeType::Strong);
  EXPECT_EQ(r.node->FirstChild->Type, NodeType::Emph);
  EXPECT_EQ(helperEmphasis(*p, "foo", '*').consumed, 0u);
}

}  // namespace
}  // namespace tarnwick
