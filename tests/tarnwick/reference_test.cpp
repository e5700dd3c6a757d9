// Reference definitions: recognising a definition line, its destination and title, the keys
// they are stored under, lookups, and the budget on bytes that uses take from definitions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "inline_fixture.h"
#include "tarnwick/parser.h"

namespace tarnwick {
namespace {

struct DefCase {
  const char* name;
  std::string_view data;
  std::size_t want;  // what isReference returns
  std::string_view key, link, title;
};

TEST(IsReference, Forms) {
  const DefCase cases[] = {
      {"destination and title", "[foo]: /url \"title\"\nnext", 19, "foo", "/url", "title"},
      {"no title", "[foo]: /url\n", 11, "foo", "/url", ""},
      {"runs to the end of the data", "[foo]: /url", 11, "foo", "/url", ""},
      {"three leading spaces", "   [a]: /u", 10, "a", "/u", ""},
      {"no space after the colon", "[a]:/u", 6, "a", "/u", ""},
      {"angle brackets", "[a]: </dest>", 12, "a", "/dest", ""},
      {"an opening angle bracket only", "[a]: </dest", 11, "a", "/dest", ""},
      {"a closing angle bracket stays", "[a]: /dest>", 11, "a", "/dest>", ""},
      {"empty angle brackets", "[a]: <>", 7, "a", "", ""},
      {"quotes joined to the destination are part of it", "[a]: /url\"t\"", 12, "a", "/url\"t\"",
       ""},
      {"a title closes with any closer", "[a]: /u (t'", 11, "a", "/u", "t"},
      {"quotes inside a title stay", "[a]: /u \"a \"b\" c\"  \t", 20, "a", "/u", "a \"b\" c"},
      {"destination on the next line, title on the third", "[a]:\n/url\n\"title\"\n", 17, "a",
       "/url", "title"},
      {"destination after an empty line is empty", "[a]:\n\nx", 5, "a", "", ""},
      {"a title that does not close on its own line is no title", "[a]: /u\n'oops\nx", 7, "a", "/u",
       ""},
      {"a title opener as the last byte of its own line", "[a]: /u\n'", 7, "a", "/u", ""},
      {"brackets inside the label", "[a[b]: /u", 9, "a[b", "/u", ""},
      {"the label is lower-cased as Unicode", "[\xc3\x84Rger]: /u", 12, "\xc3\xa4rger", "/u", ""},
      {"invalid UTF-8 passes through", "[\xff\xc3X]: /u", 9, "\xff\xc3x", "/u", ""},
      {"carriage return and line feed after the destination", "[a]: /u\r\nx", 8, "a", "/u", ""},
      {"carriage return and line feed after the title", "[a]: /u 't'\r\n", 12, "a", "/u", "t"},
      {"a carriage return alone ends the line", "[a]: /u\rx", 7, "a", "/u", ""},
      {"line ends in carriage returns throughout", "[a]:\r\n/u\r\n't'\r\n", 14, "a", "/u", "t"},
  };
  for (const DefCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Markdown> p = New({WithNoExtensions()});
    EXPECT_EQ(isReference(*p, c.data, 4), c.want);
    ASSERT_EQ(p->refs.size(), 1u);
    const reference* r = p->refs.find(c.key);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->link, c.link);
    EXPECT_EQ(r->title, c.title);
    EXPECT_EQ(r->noteID, 0);
    EXPECT_FALSE(r->hasBlock);
  }
}

TEST(IsReference, NotDefinitions) {
  const std::string_view lines[] = {
      "    [a]: /u",  // four spaces
      "\t[a]: /u",    // a tab does not count
      "[]: /url",     // empty label
      "[a]:",         // nothing after the colon
      "[a]:   ",      // only white space
      "[a]",          // too short, no colon
      "[a] : /u",     // space before the colon
      "[a]: /url junk",
      "[a]: /u ''",     // an empty title on the destination's line
      "[a]: /u 't' x",  // text after the title
      "[a]: /u '",      // an opener with nothing after it
      "[a\nb]: /u",     // a label does not cross lines
      "[a\rb]: /u",
      "[a]: /u \"t",  // a title that does not close
      "x[a]: /u",
  };
  for (std::string_view line : lines) {
    std::unique_ptr<Markdown> p = New({WithNoExtensions()});
    EXPECT_EQ(isReference(*p, line, 4), 0u) << testing::tree(line);
    EXPECT_TRUE(p->refs.empty()) << line;
  }
}

TEST(IsReference, LastDefinitionWins) {
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  p->Parse("[Foo]: /a\n\n[x]\n\n[FOO]: /b 'B'\n");
  EXPECT_EQ(p->refs.size(), 1u);
  ASSERT_NE(p->refs.find("foo"), nullptr);
  EXPECT_EQ(p->refs.find("foo")->link, "/b");
  EXPECT_EQ(p->refs.find("foo")->title, "B");
  EXPECT_EQ(testing::render("[foo]\n\n[Foo]: /a\n\n[FOO]: /b 'B'\n"),
            "<p><a href=\"/b\" title=\"B\">foo</a></p>\n");
}

TEST(IsReference, DefinitionsInParagraphs) {
  // A definition splits a paragraph and leaves no node; spaces in labels are kept as written.
  EXPECT_EQ(testing::render("a\n[x]: /u\nb [x]\n\n[Foo Bar]: /f\n[foo  bar], [foo bar]"),
            "<p>a</p>\n\n<p>b <a href=\"/u\">x</a></p>\n\n<p>[foo  bar], "
            "<a href=\"/f\">foo bar</a></p>\n");
}

TEST(GetRef, LowerCasesTheLookup) {
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  isReference(*p, "[\xc3\x84rger \xff]: /u", 4);
  EXPECT_NE(getRef(*p, "\xc3\xa4RGER \xff"), nullptr);
  EXPECT_NE(getRef(*p, "\xc3\x84rger \xff"), nullptr);
  EXPECT_EQ(getRef(*p, "\xc3\xa4rger"), nullptr);
  EXPECT_EQ(getRef(*p, ""), nullptr);
  // Invalid bytes in a link's text match the same bytes in a definition's label.
  EXPECT_EQ(testing::inlines("[\xc3\x84RGER \xff]\n\n[\xc3\x84rger \xff]: /u"),
            "T'' Link(/u|'')[T'\xc3\x84RGER \xff']");
}

// A definition read from a working buffer (the text of a quote or an item) keeps its bytes when
// the buffer goes; one read from the input views it. The bytes kept stay when a later
// definition replaces theirs: links made before it view them.
TEST(References, KeepTheBytesOfDefinitionsOutsideTheInput) {
  const auto definition = [](std::string_view link, std::string_view title) {
    reference r;
    r.link = link;
    r.title = title;
    return r;
  };
  const std::string input = "[in]: /input 'i'\n";
  References refs;
  refs.prepare(input);
  refs.define("in", definition(std::string_view(input).substr(6, 6),
                               std::string_view(input).substr(14, 1)));
  auto buffer = std::make_unique<std::string>("/buffer 'b'");
  refs.define("out", definition(std::string_view(*buffer).substr(0, 7),
                                std::string_view(*buffer).substr(9, 1)));
  buffer->assign(buffer->size(), 'x');
  buffer.reset();
  EXPECT_EQ(refs.find("in")->link.data(), input.data() + 6);
  const reference first = *refs.find("out");
  EXPECT_EQ(first.link, "/buffer");
  EXPECT_EQ(first.title, "b");
  std::string again = "/again 'a'";
  refs.define("out", definition(std::string_view(again).substr(0, 6), {}));
  again.assign(again.size(), 'x');
  EXPECT_EQ(refs.find("out")->link, "/again");
  EXPECT_EQ(refs.find("out")->title, "");
  EXPECT_EQ(first.link, "/buffer");
  EXPECT_EQ(first.title, "b");
}

TEST(Reference, StringQuotesItsBytes) {
  reference r;
  r.link = "/u\n";
  r.title = "t \"q\" \\ \x01\xc3";
  EXPECT_EQ(r.String(),
            "{link: \"/u\\n\", title: \"t \\\"q\\\" \\\\ \\x01\\xc3\", text: \"\", noteID: 0, "
            "hasBlock: false}");
}

// --- The budget on bytes taken from definitions ---

int countLinks(std::string_view html) {
  int n = 0;
  for (std::size_t i = html.find("<a href"); i != std::string_view::npos;
       i = html.find("<a href", i + 1))
    ++n;
  return n;
}

TEST(ReferenceBudget, StopsAtOneMebibyteForSmallInputs) {
  // Each use of x takes 8192 bytes, so exactly 128 fit in 1 MiB.
  const std::string dest = "/" + std::string(8191, 'd');
  std::string md = "[x]: " + dest + "\n\n";
  for (int i = 0; i < 128; ++i)
    md += "[x].\n";
  md += "\n[x] and [X] stay text\n";
  const std::string html = testing::render(md);
  EXPECT_EQ(countLinks(html), 128);
  EXPECT_NE(html.find("<p>[x] and [X] stay text</p>"), std::string::npos);
}

TEST(ReferenceBudget, CountsTitlesImagesAndDocumentOrder) {
  // x takes 8000 + 192 bytes; after 127 uses 8192 bytes remain: y (100) fits, then x does
  // not, while y still does. Images count like links.
  const std::string x = "[x]: /" + std::string(7999, 'd') + " '" + std::string(192, 't') + "'\n";
  const std::string y = "[y]: /" + std::string(99, 'e') + "\n";
  std::string md = x + y + "\n";
  for (int i = 0; i < 126; ++i)
    md += "[x].\n";
  md += "![x].\n\n[y], [x], [y], ![x]\n";
  const std::string html = testing::render(md);
  EXPECT_EQ(countLinks(html), 126 + 2);
  EXPECT_EQ(html.find("<img src=\"/d"), html.rfind("<img src=\"/d"));  // one image
  EXPECT_NE(html.find("<p><a href=\"/e"), std::string::npos);
  EXPECT_NE(html.find("</a>, [x], <a href=\"/e"), std::string::npos);
  EXPECT_NE(html.find("</a>, ![x]</p>"), std::string::npos);
}

TEST(ReferenceBudget, FailedUsesTakeNothing) {
  // A use that finds its definition but makes no link (its destination is empty) is not
  // charged for the definition's title.
  const std::string dest = "/" + std::string(8191, 'd');
  std::string md = "[x]: " + dest + "\n[e]:\n\n'" + std::string(8000, 't') + "'\n\n";
  for (int i = 0; i < 200; ++i)
    md += "[e].\n";
  md += "\n";
  for (int i = 0; i < 128; ++i)
    md += "[x].\n";
  EXPECT_EQ(countLinks(testing::render(md)), 128);
}

TEST(ReferenceBudget, ScalesWithTheInput) {
  // Above 64 KiB of input the budget is 16 bytes per input byte.
  const std::string dest = "/" + std::string(69999, 'd');
  std::string md = "[x]: " + dest + "\n\n";
  for (int i = 0; i < 20; ++i)
    md += "[x].\n";
  const std::size_t allowed = 16 * md.size() / dest.size();
  ASSERT_GT(allowed, 1048576 / dest.size());
  ASSERT_LT(allowed, 20u);
  EXPECT_EQ(countLinks(testing::render(md)), static_cast<int>(allowed));
}

TEST(ReferenceBudget, BoundsTheOutputOfRepeatedUses) {
  // One 12 KB definition used thousands of times would render to about 100 MB.
  std::string md = "[x]: /" + std::string(12000, 'x') + "\n\n";
  for (int i = 0; i < 8000; ++i)
    md += "[x].\n";
  const std::string html = testing::render(md);
  EXPECT_LT(html.size(), 2u * 16 * md.size() + (2u << 20));
}

}  // namespace
}  // namespace tarnwick
