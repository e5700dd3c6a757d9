// Links and images in their inline, full, collapsed and shortcut forms, the nested guard, the
// "^" byte, and angle brackets: scheme and e-mail links, raw tags and comments.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "inline_fixture.h"
#include "tarnwick/inline.h"

namespace tarnwick {
namespace {

using testing::inlines;
using testing::render;
using testing::runCases;

TEST(InlineLink, DestinationsAndTitles) {
  // A title runs from the first quote after the destination to the last quote before the closing
  // parenthesis, with white space allowed after it. The two quotes may be of different kinds, and
  // further quotes in between belong to the title. If no second quote is found there, the first is
  // part of the destination, as in "/it's"; the backslash in that expected value comes from the
  // dump. Backslashes are removed from the destination but kept in the title.
  runCases({
      {"double-quoted title", "[a](/u \"t\")", "T'' Link(/u|'t')[T'a']"},
      {"apostrophes", "[a](/u 't')", "T'' Link(/u|'t')[T'a']"},
      {"opened by one quote, closed by the other", "[a](/u \"t')", "T'' Link(/u|'t')[T'a']"},
      {"no title", "[a](/u)", "T'' Link(/u)[T'a']"},
      {"an empty title is absent", "[a](/u \"\")", "T'' Link(/u)[T'a']"},
      {"quotes inside the title stay", "[a](/u \"x \"y\" z\")", "T'' Link(/u|'x \"y\" z')[T'a']"},
      {"white space before the closing parenthesis", "[a](/u 't'  \n)", "T'' Link(/u|'t')[T'a']"},
      {"a would-be title that never closes belongs to the destination", "[a](/it's)",
       "T'' Link(/it\\'s)[T'a']"},
      {"a lone quote before the parenthesis is no title", "[a](/u \")", "T'' Link(/u \")[T'a']"},
      {"angle brackets are dropped", "[a](</u>)", "T'' Link(/u)[T'a']"},
      {"an opening angle bracket alone", "[a](<u)", "T'' Link(u)[T'a']"},
      {"a closing angle bracket alone", "[a](u>)", "T'' Link(u)[T'a']"},
      {"an escaped parenthesis stays in the destination", "[a](/u\\))", "T'' Link(/u))[T'a']"},
      {"backslashes are removed from the destination", "[a](/\\a\\\\b)", "T'' Link(/a\\\\b)[T'a']"},
      {"the title keeps its backslashes", "[a](/u \"\\t\")", "T'' Link(/u|'\\\\t')[T'a']"},
      {"spaces inside the destination stay", "[a](/my page)", "T'' Link(/my page)[T'a']"},
      {"white space around the destination goes", "[a](  /u  )", "T'' Link(/u)[T'a']"},
      {"white space between text and parenthesis", "[a]  \n(/u)", "T'' Link(/u)[T'a']"},
      {"link text is parsed", "[a *b*](/u)", "T'' Link(/u)[T'a ' Em[T'b']]"},
      {"escaped brackets in the text", "[a\\]b](/u)", "T'' Link(/u)[T'a' T']' T'b']"},
      {"nested brackets in the text", "[a [b] c](/u)", "T'' Link(/u)[T'a [b] c']"},
  });
}

TEST(InlineLink, NoConstruct) {
  // A failed bracket costs just that one byte: scanning goes on right after it, so a later bracket
  // can still open a link, and an escape in the failed part is still handled. That is why the
  // escaped parenthesis comes out as a text node of its own.
  runCases({
      {"empty destination", "[a]()", "T'[a]()'"},
      {"empty angle brackets", "[a](<>)", "T'[a](<>)'"},
      {"an escaped parenthesis leaves the destination open", "[a](\\)", "T'[a](' T')'"},
      {"empty text", "[](/u)", "T'[](/u)'"},
      {"unclosed destination", "[a](/u", "T'[a](/u'"},
      {"unclosed title", "[a](/u \"t", "T'[a](/u \"t'"},
      {"unclosed text", "[a(/u)", "T'[a(/u)'"},
      {"a later bracket of a failed link still opens", "[x [a](/u)", "T'[x ' Link(/u)[T'a']"},
  });
}

TEST(InlineLink, NestedLinks) {
  // In the second row the inner bracket is the first byte of the link text, with no byte before it
  // there, and it opens a link. In the third, the bracket before "a" follows another bracket
  // within the link text, and the whole inner part stays text.
  runCases({
      {"a link inside link text", "[a [b](/x) c](/y)", "T'' Link(/y)[T'a ' Link(/x)[T'b'] T' c']"},
      {"a link at the start of link text", "[[a](/x)](/y)", "T'' Link(/y)[T'' Link(/x)[T'a']]"},
      {"no link right after a bracket inside link text", "[x [[a](/u)] y](/v)",
       "T'' Link(/v)[T'x [[a](/u)] y']"},
  });
}

TEST(Image, Forms) {
  // The alternative text becomes a single Text child with its source bytes, so emphasis and
  // escapes in it are untouched. That child exists even when the text is empty, unlike a link,
  // which needs text.
  runCases({
      {"alt text stays unparsed", "![a *b*](/i.png)", "T'' Img(/i.png)[T'a *b*']"},
      {"empty alt text is allowed", "![](/u)", "T'' Img(/u)[T'']"},
      {"title", "![a](/i \"t\")", "T'' Img(/i|'t')[T'a']"},
      {"a bang without a bracket", "!a", "T'!a'"},
      {"a failed image leaves the bracket to open a link", "![a](", "T'![a]('"},
      {"an image inside link text", "[![a](/i)](/u)", "T'' Link(/u)[T'' Img(/i)[T'a']]"},
      {"alt text keeps escapes", "![a\\*](/i)", "T'' Img(/i)[T'a\\\\*']"},
  });
}

TEST(Image, RenderedTitles) {
  // An inline image without a title has no title attribute, in contrast to the reference image
  // below.
  EXPECT_EQ(render("![a](/i.png)"), "<p><img src=\"/i.png\" alt=\"a\" /></p>\n");
  EXPECT_EQ(render("![a](/i.png \"t\")"), "<p><img src=\"/i.png\" alt=\"a\" title=\"t\" /></p>\n");
  // A reference image always carries its definition's title, empty or not.
  EXPECT_EQ(render("![a]\n\n[a]: /i.png"), "<p><img src=\"/i.png\" alt=\"a\" title=\"\" /></p>\n");
  // The definition of b gives its link an empty title, but the renderer leaves that out for links,
  // so both ways of having no title look the same here.
  EXPECT_EQ(render("[a](/u \"t\") [b][]\n\n[b]: /v"),
            "<p><a href=\"/u\" title=\"t\">a</a> <a href=\"/v\">b</a></p>\n");
}

TEST(Caret, ActsAsOneMoreBracket) {
  // The caret with its bracket counts as one more opening bracket. "^[a](/u)" has too few closers
  // for that, so the caret becomes text and the bracket starts an ordinary link. "^[a]](/u)" has
  // enough: the link text is "[a]" and the caret disappears.
  runCases({
      {"the brackets never close: the bracket opens a link", "^[a](/u)", "T'^' Link(/u)[T'a']"},
      {"one more closing bracket completes a link", "^[a]](/u)", "T'' Link(/u)[T'[a]']"},
      {"a caret without a bracket", "a^b", "T'a^b'"},
  });
}

// The leading blank line ends the tested paragraph, so the definitions do not become part of its
// text.
const char* kDefs =
    "\n\n[foo]: /f 'T'\n"
    "[bar baz]: /b\n"
    "[\xc3\x84rger]: /ae\n";

std::string withDefs(std::string_view md) {
  return std::string(md) + kDefs;
}

TEST(ReferenceLink, Forms) {
  // The rows hold views into temporary strings, which live until this whole call ends; moving the
  // rows into a variable first would leave those views dangling. A label after white space still
  // counts as a full form, so "[foo] [nope]" fails as a whole. In the row with "[bar\nbaz]" as a
  // label the full form fails, and then the second bracket links as a shortcut, because line feeds
  // are turned into spaces in link text but not in labels.
  runCases({
      {"shortcut", withDefs("[foo]").c_str(), "T'' Link(/f|'T')[T'foo']"},
      {"collapsed", withDefs("[foo][]").c_str(), "T'' Link(/f|'T')[T'foo']"},
      {"full, with case folding", withDefs("[Foo][FOO]").c_str(), "T'' Link(/f|'T')[T'Foo']"},
      {"full with other text", withDefs("[x][foo]").c_str(), "T'' Link(/f|'T')[T'x']"},
      {"unicode case folding", withDefs("[\xc3\xa4RGER]").c_str(),
       "T'' Link(/ae|'')[T'\xc3\xa4RGER']"},
      {"no title gives a present empty one", withDefs("[bar baz]").c_str(),
       "T'' Link(/b|'')[T'bar baz']"},
      {"a failed full form stops the shortcut", withDefs("[foo] [nope]").c_str(),
       "T'[foo] [nope]'"},
      {"spaces after a shortcut stay text", withDefs("[foo]   x").c_str(),
       "T'' Link(/f|'T')[T'foo'] T'   x'"},
      {"a shortcut before a caret label", withDefs("[foo][^x]").c_str(),
       "T'' Link(/f|'T')[T'foo'] T'[^x]'"},
      {"a label with a line feed never matches", withDefs("[x][bar\nbaz]").c_str(),
       "T'[x]' Link(/b|'')[T'bar\\nbaz']"},
      {"link text across lines: the line feed becomes a space", withDefs("[bar\nbaz]").c_str(),
       "T'' Link(/b|'')[T'bar\\nbaz']"},
      {"... or goes after a space", withDefs("[bar \nbaz]").c_str(),
       "T'' Link(/b|'')[T'bar' T'\\nbaz']"},
      {"collapsed across lines", withDefs("[bar\nbaz][]").c_str(), "T'' Link(/b|'')[T'bar\\nbaz']"},
      {"no definition", withDefs("[nope]").c_str(), "T'[nope]'"},
      {"empty text with a label", withDefs("[][foo]").c_str(), "T'[]' Link(/f|'T')[T'foo']"},
      {"reference image", withDefs("![foo]").c_str(), "T'' Img(/f|'T')[T'foo']"},
      {"labels are not escaped or nested", withDefs("[x][fo\\o]").c_str(), "T'[x][fo\\\\o]'"},
  });
}

TEST(ReferenceLink, EmptyDestinationNeverLinks) {
  // The definition has nothing after its colon, so the brackets remain text.
  EXPECT_EQ(inlines("[a]\n\n[a]:\n\nx"), "T'[a]'");
}

TEST(ReferenceLink, TextLongerThanEveryKeyCanStillMatch) {
  // Link text is passed over unhashed when it is too long for any key; lower-casing can shrink
  // it to a third (the Kelvin sign, three bytes, becomes "k"), and a line feed after a space
  // goes, so text several times the longest key's length must still be looked up.
  const std::string kelvins = "\xe2\x84\xaa\xe2\x84\xaa\xe2\x84\xaa";
  // Nine bytes of link text are looked up as the three-byte key "kkk", while the link keeps the
  // original signs as its text.
  EXPECT_EQ(inlines("[" + kelvins + "]\n\n[kkk]: /k"), "T'' Link(/k|'')[T'" + kelvins + "']");
  // The lookup sees "a b", with the line feed gone and the space kept. The parsed text does the
  // reverse: it drops the space and keeps the line feed in the next run.
  EXPECT_EQ(inlines("[a \nb]\n\n[a b]: /s"), "T'' Link(/s|'')[T'a' T'\\nb']");
}

TEST(ReferenceLink, DefinitionAfterUseResolves) {
  // Definitions from the whole document have to be known before references are resolved, so the
  // place of the definition does not matter.
  EXPECT_EQ(render("see [x]\n\n[x]: /later"), "<p>see <a href=\"/later\">x</a></p>\n");
}

TEST(AngleBrackets, Links) {
  // A link needs a scheme of more than one letter with something after the colon, or an address
  // with exactly one at sign. Whatever fails that test but still closes falls back to a raw tag.
  // The mailto prefix is taken off the visible text and kept in the destination; the e-mail form
  // has it added there.
  runCases({
      {"scheme link", "<scheme://host/p>", "T'' Link(scheme://host/p)[T'scheme://host/p']"},
      {"mailto keeps its prefix in the destination only", "<mailto:a@b.c>",
       "T'' Link(mailto:a@b.c)[T'a@b.c']"},
      {"mailto:// is stripped whole", "<mailto://a@b.c>", "T'' Link(mailto://a@b.c)[T'a@b.c']"},
      {"e-mail form", "<a.b-c+d@e_f.g>", "T'' Link(mailto:a.b-c+d@e_f.g)[T'a.b-c+d@e_f.g']"},
      {"an underscore before the at sign makes a tag", "<a_b@c>", "T'' H'<a_b@c>'"},
      {"two at signs is no e-mail address but a tag", "<a@b@c>", "T'' H'<a@b@c>'"},
      {"escapes are removed", "<ab:a\\>b>", "T'' Link(ab:a>b)[T'ab:a>b']"},
      {"a one-letter scheme is a tag", "<a:b>", "T'' H'<a:b>'"},
      {"white space ends the link form", "<scheme:a b>", "T'' H'<scheme:a b>'"},
      {"a quote ends the link form", "<scheme:a\"b>", "T'' H'<scheme:a\"b>'"},
      {"an empty address after the scheme", "<ab:>", "T'' H'<ab:>'"},
  });
}

TEST(AngleBrackets, RawHtmlAndText) {
  // The opening and closing marks of a comment may share one dash but not two: "<!--->" is a
  // comment, while "<!-->" is text. A tag needs a closing sign and a letter or digit at its start,
  // after an optional slash.
  runCases({
      {"opening tag with attributes", "<a href=\"x\">", "T'' H'<a href=\"x\">'"},
      {"closing tag", "</b>", "T'' H'</b>'"},
      {"comment", "<!-- c -->", "T'' H'<!-- c -->'"},
      {"comment with overlapping dashes", "<!--->", "T'' H'<!--->'"},
      {"no comment without its close", "<!-->", "T'<!-->'"},
      {"a less-than sign", "a < b", "T'a < b'"},
      {"no closing sign later", "x <y", "T'x <y'"},
      {"empty brackets", "<>", "T'<>'"},
      {"a tag needs a letter or digit", "< a>", "T'< a>'"},
      {"a scheme link without its close", "<ab:c", "T'<ab:c'"},
  });
}

TEST(AngleBrackets, Helpers) {
  // A length of 0 means that nothing was matched. The kind must be read together with it: "<ab:c"
  // is already known as Ordinary from its scheme, yet has length 0 because it does not close. The
  // length counts both angle brackets and any backslash, so the last row gives 9.
  struct Row {
    std::string_view text;
    LinkKind kind;
    std::size_t length;
  } rows[] = {
      {"<a>", LinkKind::None, 3},       {"<ab:c>", LinkKind::Ordinary, 6},
      {"<ab:c", LinkKind::Ordinary, 0}, {"<a@b>", LinkKind::Email, 5},
      {"</a@b>", LinkKind::Email, 6},   {"<ab:>", LinkKind::None, 5},
      {"<ab:c d>", LinkKind::None, 8},  {"<x", LinkKind::None, 0},
      {"<-a>", LinkKind::None, 0},      {"<ab:c\\>d>", LinkKind::Ordinary, 9},
  };
  for (const Row& r : rows) {
    TagLength got = tagLength(r.text);
    EXPECT_EQ(got.kind, r.kind) << r.text;
    EXPECT_EQ(got.length, r.length) << r.text;
  }
  // The argument starts at the at sign, and the result counts from there through the closing
  // bracket, five bytes here. Zero stands for no address: a second at sign, white space, or no
  // closing bracket.
  EXPECT_EQ(isMailtoAutoLink("@b.c>"), 5u);
  EXPECT_EQ(isMailtoAutoLink("@b@c>"), 0u);
  EXPECT_EQ(isMailtoAutoLink("@b c>"), 0u);
  EXPECT_EQ(isMailtoAutoLink("@b"), 0u);
  // The slashes must go together with the prefix, or "//x" would be left. The comparison respects
  // case, so the upper-case form is returned whole.
  EXPECT_EQ(stripMailto("mailto://x"), "x");
  EXPECT_EQ(stripMailto("mailto:x"), "x");
  EXPECT_EQ(stripMailto("MAILTO:x"), "MAILTO:x");
}

TEST(Links, RenderedEndToEnd) {
  // In the link text the inline phase has already made a bare ampersand, which the renderer
  // escapes. The destination still holds its reference, which is decoded and escaped when
  // rendered. Both end as one reference.
  EXPECT_EQ(render("[a &amp; b](/x?a=1&amp;b=2 \"t&t\")"),
            "<p><a href=\"/x?a=1&amp;b=2\" title=\"t&amp;t\">a &amp; b</a></p>\n");
  EXPECT_EQ(render("<a@b.c> <b>x</b>"), "<p><a href=\"mailto:a@b.c\">a@b.c</a> <b>x</b></p>\n");
}

}  // namespace
}  // namespace tarnwick
