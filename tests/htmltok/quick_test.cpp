// QuickTokenizer against the Tokenizer: the same tokens, text joined, on the renderer's plain
// markup, on everything just outside that form, and on random mixes of the two.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "htmltok/quick.h"
#include "htmltok/tokenizer.h"

namespace {

using htmltok::QuickTokenizer;
using htmltok::Token;
using htmltok::Tokenizer;
using htmltok::TokenType;

std::string describe(const Token& t) {
  std::string s = std::to_string(static_cast<int>(t.Type)) + ":" + std::string(t.Data);
  for (const auto& a : t.Attr)
    s += " [" + std::string(a.Key) + "]=[" + std::string(a.Val) + "]";
  return s;
}

// The tokens up to the Error token (which ends the list with its Eof), text tokens that follow
// one another joined: a sanitiser writes them as it writes the one. Also checks that the Error
// token is given again after it.
template <class Tokens>
std::vector<std::string> tokensOf(std::string_view html) {
  std::vector<std::string> out;
  Tokens tokens(html);
  bool lastWasText = false;
  for (;;) {
    const Token& t = tokens.Next();
    if (t.Type == TokenType::Error) {
      out.push_back(t.Eof ? "end" : "failed");
      EXPECT_EQ(tokens.Next().Type, TokenType::Error);
      return out;
    }
    const bool isText = t.Type == TokenType::Text;
    if (isText && lastWasText) {
      out.back() += t.Data;
    } else {
      out.push_back(describe(t));
    }
    lastWasText = isText;
  }
}

void expectSameTokens(std::string_view html) {
  EXPECT_EQ(tokensOf<QuickTokenizer>(html), tokensOf<Tokenizer>(html)) << "input [" << html << "]";
}

TEST(QuickTokenizer, GivesTheTokenizersTokens) {
  const std::string_view cases[] = {
      // The renderer's own markup.
      "<p>a</p>\n<ul>\n<li>x</li>\n</ul>\n",
      "<h2 id=\"pre-a&amp;b-suf\">T</h2>",
      "<a href=\"/x?a=1&amp;b=2\" title=\"&quot;q&quot; &lt;&gt;\">y</a>",
      "<pre><code class=\"language-c&amp;\">a &lt; b &amp;&amp; c &gt; d</code></pre>",
      "<br />\n<hr />\n<img src=\"x.png\" alt=\"a\" />",
      "<td align=\"center\">c</td><th>h</th>",
      "<sup class=\"footnote-ref\" id=\"fnref:1\"><a href=\"#fn:1\">1</a></sup>",
      "<ol start=\"3\">\n<li><p>x</p></li>\n</ol>",
      "",
      "plain text only",
      "&amp;",
      "&quot;&lt;&gt;",
      // Line ends: pairs and lone carriage returns, in text and in values, at the end.
      "a\r\nb\rc\r",
      "<p>a\r</p>\r\n<p>\rb</p>",
      "<a title=\"a\r\nb\">x</a>",
      "\r",
      "\r\n",
      "a\r&amp;",
      "a\r&x;",
      // NUL: kept in text, replaced in values.
      std::string_view("a\0b<p title=\"\0\">", 16),
      // References that are not the four, or not closed.
      "a&b",
      "&amp",
      "&ampx",
      "&amp;amp;",
      "&lt",
      "&#39;&#x27;",
      "&copy;&copy",
      "x &notin; y",
      "<a href=\"?a&b\">",
      "<a href=\"&amp\">",
      "<a title=\"&ampx\">",
      "<a title=\"&notit;\">",
      // Tags just outside the plain form.
      "<P>",
      "<Em>x</EM>",
      "<p >",
      "<p\t>",
      "</p >",
      "< p>",
      "<p/>",
      "<br/>",
      "<br / >",
      "<a href='x'>",
      "<a href=x>",
      "<a HREF=\"x\">",
      "<a href=\"x\"title=\"y\">",
      "<a  href=\"x\">",
      "<a href = \"x\">",
      "<a href=\"x\" >",
      "<a a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\" h=\"8\" i=\"9\" j=\"10\" "
      "k=\"11\" l=\"12\" m=\"13\" n=\"14\" o=\"15\" p=\"16\" q=\"17\">",
      "<a b>",
      "<a b=\"1\" c>",
      "<a_b>",
      "<1>",
      "</1>",
      "<a-b>",
      "<a x-y=\"1\" _z=\"2\">",
      "<a =\"x\">",
      // Markup the renderer never writes.
      "<!-- c -->x",
      "<!DOCTYPE html>",
      "<?xml?>",
      "</>",
      "<![CDATA[x]]>",
      "a < b",
      "a <",
      "</",
      "x</",
      "<p",
      "<p ",
      "<a href=\"x",
      "<a href=\"x\"",
      "<a href=\"x\" /",
      "<!--",
      // Elements whose content is raw text, start and self-closing.
      "<style>p{}</style><p>x</p>",
      "<script>a<b</script>x",
      "<textarea><p>&amp;</textarea>",
      "<title>a&amp;b</title>",
      "<plaintext><p>x</p>",
      "<xmp><p></xmp>",
      "<style />x</style>",
      "<script type=\"text/javascript\">x</script>",
      "<style>",
      "<title>\r\n</title>",
      "<noscript><p></noscript>",
      "<iframe></iframe>",
  };
  for (std::string_view html : cases)
    expectSameTokens(html);
}

// Random inputs made of the pieces above and single bytes, so that plain and other markup meet
// at every kind of boundary.
TEST(QuickTokenizer, GivesTheTokenizersTokensOnMixes) {
  const std::vector<std::string> pieces = {"<p>",
                                           "</p>",
                                           "<a href=\"/x\">",
                                           "</a>",
                                           "<br />",
                                           "&amp;",
                                           "&lt;",
                                           "&quot;",
                                           "&",
                                           "amp;",
                                           "\r",
                                           "\n",
                                           "\r\n",
                                           "<",
                                           "</",
                                           ">",
                                           "\"",
                                           "'",
                                           "x",
                                           "<!--",
                                           "-->",
                                           "<style>",
                                           "</style>",
                                           "<p title=\"a&amp;b\">",
                                           "<P>",
                                           "&#",
                                           ";",
                                           " ",
                                           "/",
                                           "=",
                                           std::string(1, '\0'),
                                           "<td align=\"left\">",
                                           "<img src=\"a\" alt=\"b\" />",
                                           "<textarea>"};
  std::mt19937 rng(20);
  for (int round = 0; round < 20000; ++round) {
    std::string html;
    const int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k)
      html += pieces[rng() % pieces.size()];
    expectSameTokens(html);
    if (HasFailure()) return;
  }
}

// Where the quick reading stops at a reference it does not decode, the text goes on in a token
// of the Tokenizer's: the two together are the one text.
TEST(QuickTokenizer, SplitsTextOnlyWhereNoByteChanges) {
  QuickTokenizer tokens("ab&copy;c<p>");
  EXPECT_EQ(tokens.Next().Data, "ab");
  EXPECT_EQ(tokens.Offset(), 2u);
  EXPECT_EQ(tokens.Next().Data,
            "\xC2\xA9"
            "c");
  EXPECT_EQ(tokens.Next().Type, TokenType::StartTag);
  EXPECT_EQ(tokens.Next().Type, TokenType::Error);
}

// The sanitiser holds back a start tag whose raw text reaches the end of what it has: the quick
// reading hands such tags to the Tokenizer and reports the raw text it holds.
TEST(QuickTokenizer, ReportsRawTextPending) {
  QuickTokenizer tokens("<p><style>a{}</style>");
  EXPECT_EQ(tokens.Next().Data, "p");
  EXPECT_FALSE(tokens.RawTextPending());
  EXPECT_EQ(tokens.Next().Data, "style");
  ASSERT_TRUE(tokens.RawTextPending());
  EXPECT_EQ(tokens.RawTextEnd(), 13u);
  EXPECT_EQ(tokens.Next().Data, "a{}");
  EXPECT_FALSE(tokens.RawTextPending());
  EXPECT_EQ(tokens.Next().Type, TokenType::EndTag);
  EXPECT_EQ(tokens.Offset(), 21u);
}

}  // namespace
