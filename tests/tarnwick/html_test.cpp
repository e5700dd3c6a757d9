// The HTML renderer over hand-built trees: every node kind, the newline discipline, tight
// lists, links and images, and the escaping writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "charref/charref.h"

#include "tarnwick/esc.h"
#include "tarnwick/html.h"
#include "tarnwick/tree.h"

namespace tarnwick {
namespace {

// Builds trees tersely: B(kind, {children}) for containers, leaves with their literal.
class Builder {
 public:
  // Children are appended in the order given, which is the order Render later walks them. Nothing
  // here frees a node; they come from tree_, so a test keeps its Builder alive while it uses them.
  Node* B(NodeType t, std::initializer_list<Node*> kids = {}) {
    Node* n = tree_.NewNode(t);
    for (Node* k : kids)
      n->AppendChild(k);
    return n;
  }
  Node* Leaf(NodeType t, std::string_view lit) {
    Node* n = tree_.NewNode(t);
    n->Literal = lit;
    return n;
  }
  Node* T(std::string_view lit) { return Leaf(NodeType::Text, lit); }
  Node* P(std::initializer_list<Node*> kids) { return B(NodeType::Paragraph, kids); }
  // The braces choose the initializer_list overload, so a string becomes a paragraph with exactly
  // one Text child.
  Node* P(std::string_view text) { return P({T(text)}); }
  Node* H(int level, std::string_view text) {
    Node* n = B(NodeType::Heading, {T(text)});
    n->SetLevel(level);
    return n;
  }
  // Tightness is set by the caller and not worked out from the items, so a test can pair any
  // content with either form. Flags of 0 render as ul, ListOrdered as ol.
  Node* L(bool tight, std::initializer_list<Node*> items, ListType flags = 0) {
    Node* n = B(NodeType::List, items);
    n->SetTight(tight);
    n->SetListFlags(flags);
    return n;
  }
  Node* I(std::initializer_list<Node*> kids) { return B(NodeType::Item, kids); }
  // The title has three states: nullopt is absent, an engaged empty view is present but empty, and
  // anything else is text. Links and images render the middle state differently, so the optional
  // must be passed on unchanged.
  Node* Link(std::string_view dest, std::optional<std::string_view> title,
             std::initializer_list<Node*> kids) {
    Node* n = B(NodeType::Link, kids);
    n->SetDestination(dest);
    n->SetTitle(title);
    return n;
  }
  // The alternative text goes in as a Text child, which is where the renderer finds the value of
  // the alt attribute.
  Node* Image(std::string_view dest, std::optional<std::string_view> title, std::string_view alt) {
    Node* n = B(NodeType::Image, {T(alt)});
    n->SetDestination(dest);
    n->SetTitle(title);
    return n;
  }

  // A new renderer for every call keeps newline state from one document out of the next. The
  // header comes before the walk and the footer after it. The callback hands RenderNode's status
  // back to Walk, so the renderer decides how the walk goes on.
  std::string Render(Node* root) {
    HTMLRenderer r(HTMLRendererParameters{});
    std::string out;
    r.RenderHeader(out, root);
    root->Walk([&](Node* n, bool entering) { return r.RenderNode(out, n, entering); });
    r.RenderFooter(out, root);
    return out;
  }
  std::string Doc(std::initializer_list<Node*> kids) { return Render(B(NodeType::Document, kids)); }

 private:
  Tree tree_;
};

TEST(HTMLRenderer, BlocksAndTheirNewlines) {
  Builder b;
  // An empty document gives no bytes at all, so with default parameters the header and footer add
  // nothing to the strings expected below.
  EXPECT_EQ(b.Doc({}), "");
  EXPECT_EQ(b.Doc({b.P("a"), b.P("b")}), "<p>a</p>\n\n<p>b</p>\n");
  EXPECT_EQ(b.Doc({b.H(1, "T"), b.P("x")}), "<h1>T</h1>\n\n<p>x</p>\n");
  EXPECT_EQ(b.Doc({b.P("x"), b.H(2, "T")}), "<p>x</p>\n\n<h2>T</h2>\n");
  // Both 7 and 0 come out as h6; zero is not raised to the nearest real level, h1.
  EXPECT_EQ(b.Doc({b.H(7, "h")}), "<h6>h</h6>\n");
  EXPECT_EQ(b.Doc({b.H(0, "h")}), "<h6>h</h6>\n");
  // The line feed that ends the literal is kept, which puts the closing tags on a line of their
  // own. The literal is escaped like text.
  EXPECT_EQ(b.Doc({b.Leaf(NodeType::CodeBlock, "x < 1\n"), b.P("y")}),
            "<pre><code>x &lt; 1\n</code></pre>\n\n<p>y</p>\n");
  // Only fenced code, which the parser does not read, gives a code block its info.
  Node* fenced = b.Leaf(NodeType::CodeBlock, "x\n");
  // The string is "go", a tab, then "extra". The language name stops at the tab, so the class is
  // language-go and the rest is left out.
  fenced->SetInfo("go\textra");
  EXPECT_EQ(b.Doc({fenced}), "<pre><code class=\"language-go\">x\n</code></pre>\n");
  EXPECT_EQ(b.Doc({b.P("a"), b.B(NodeType::HorizontalRule), b.P("b")}),
            "<p>a</p>\n\n<hr>\n\n<p>b</p>\n");
  EXPECT_EQ(b.Doc({b.B(NodeType::HorizontalRule), b.P("b")}), "<hr>\n\n<p>b</p>\n");
  // An HTML block is written as it stands, without escaping, but it gets the same blank lines
  // around it as other blocks.
  EXPECT_EQ(b.Doc({b.P("a"), b.Leaf(NodeType::HTMLBlock, "<div>x</div>"), b.P("b")}),
            "<p>a</p>\n\n<div>x</div>\n\n<p>b</p>\n");
}

TEST(HTMLRenderer, BlockQuotes) {
  Builder b;
  // A single line feed follows the opening tag, so the first child has no blank line before it,
  // while the two paragraphs inside are parted by one as at top level.
  EXPECT_EQ(b.Doc({b.B(NodeType::BlockQuote, {b.P("a"), b.P("b")})}),
            "<blockquote>\n<p>a</p>\n\n<p>b</p>\n</blockquote>\n");
  EXPECT_EQ(b.Doc({b.B(NodeType::BlockQuote, {b.L(true, {b.I({b.P("a")})})})}),
            "<blockquote>\n<ul>\n<li>a</li>\n</ul>\n</blockquote>\n");
}

TEST(HTMLRenderer, Lists) {
  Builder b;
  // The documents are rendered while this array is being built, all from one Builder. Tight items
  // lose the p tags and follow one another directly; loose items keep them and are parted by a
  // blank line. An item that starts with a block other than a paragraph gets a line feed after its
  // li tag, and a list nested after text gets a blank line before it.
  struct Case {
    std::string got, want;
  } cases[] = {
      {b.Doc({b.L(true, {b.I({b.P("a")}), b.I({b.P("b")})})}),
       "<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n"},
      {b.Doc({b.L(false, {b.I({b.P("a")}), b.I({b.P("b")})})}),
       "<ul>\n<li><p>a</p></li>\n\n<li><p>b</p></li>\n</ul>\n"},
      {b.Doc({b.L(true, {b.I({b.P("a")})}, ListOrdered)}), "<ol>\n<li>a</li>\n</ol>\n"},
      {b.Doc({b.L(true, {b.I({b.P("a"), b.L(true, {b.I({b.P("b")})})})})}),
       "<ul>\n<li>a\n\n<ul>\n<li>b</li>\n</ul></li>\n</ul>\n"},
      {b.Doc({b.L(false, {b.I({b.P("a"), b.L(true, {b.I({b.P("b")})})}), b.I({b.P("c")})})}),
       "<ul>\n<li><p>a</p>\n\n<ul>\n<li>b</li>\n</ul></li>\n\n<li><p>c</p></li>\n</ul>\n"},
      {b.Doc({b.L(true, {b.I({b.H(3, "h")}), b.I({b.P("b")})})}),
       "<ul>\n<li>\n<h3>h</h3></li>\n<li>b</li>\n</ul>\n"},
      {b.Doc({b.L(false, {b.I({b.P("a"), b.Leaf(NodeType::CodeBlock, "c\n")})})}),
       "<ul>\n<li><p>a</p>\n\n<pre><code>c\n</code></pre></li>\n</ul>\n"},
      {b.Doc({b.L(true, {b.I({b.P("a")})}), b.P("b")}), "<ul>\n<li>a</li>\n</ul>\n\n<p>b</p>\n"},
      {b.Doc({b.L(false, {b.I({b.Leaf(NodeType::CodeBlock, "c\n"), b.P("b")})})}),
       "<ul>\n<li>\n<pre><code>c\n</code></pre>\n<p>b</p></li>\n</ul>\n"},
      {b.Doc({b.L(true, {b.I({b.Leaf(NodeType::HTMLBlock, "<div>x</div>")})})}),
       "<ul>\n<li>\n<div>x</div>\n</li>\n</ul>\n"},
      // Only a paragraph directly in an item loses its tags.
      {b.Doc({b.L(true, {b.I({b.B(NodeType::BlockQuote, {b.P("q")})})})}),
       "<ul>\n<li>\n<blockquote>\n<p>q</p>\n</blockquote>\n</li>\n</ul>\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.want);
}

TEST(HTMLRenderer, InlineKinds) {
  Builder b;
  // A soft break is a bare line feed; a hard break is a br tag plus a line feed.
  EXPECT_EQ(b.Doc({b.P({b.T("a"), b.B(NodeType::Softbreak), b.T("b"), b.B(NodeType::Hardbreak),
                        b.T("c")})}),
            "<p>a\nb<br>\nc</p>\n");
  // Code is escaped, while the literal of an HTML span goes out raw.
  EXPECT_EQ(b.Doc({b.P({b.Leaf(NodeType::Code, "a<b"), b.B(NodeType::Emph, {b.T("e")}),
                        b.B(NodeType::Strong, {b.T("s")}), b.Leaf(NodeType::HTMLSpan, "<span>")})}),
            "<p><code>a&lt;b</code><em>e</em><strong>s</strong><span></p>\n");
  // Text outside a link is not decoded: the ampersand of a reference is escaped like a lone one.
  // The apostrophe stays as it is.
  EXPECT_EQ(b.Doc({b.P("&copy; & it's")}), "<p>&amp;copy; &amp; it's</p>\n");
  EXPECT_EQ(b.Doc({b.P({b.B(NodeType::Del, {b.T("d")})})}), "<p><del>d</del></p>\n");
}

TEST(HTMLRenderer, LinksDecodeReferencesInDestinationAndDirectText) {
  Builder b;
  EXPECT_EQ(b.Doc({b.P({b.Link("/a?b=1&amp;c=\"2\"", "T \"q\"", {b.T("AT&amp;T &copy;")})})}),
            "<p><a href=\"/a?b=1&amp;c=&quot;2&quot;\" title=\"T &quot;q&quot;\">AT&amp;T "
            "\xC2\xA9</a></p>\n");
  // For a link, an empty title writes no attribute, just as an absent one does.
  EXPECT_EQ(b.Doc({b.P({b.Link("/x", std::string_view(), {b.T("x")})})}),
            "<p><a href=\"/x\">x</a></p>\n");
  // Here the text sits under Emph and is not a direct child of the link, so its reference stays
  // undecoded and the ampersand is escaped.
  EXPECT_EQ(b.Doc({b.P({b.Link("/x", std::nullopt, {b.B(NodeType::Emph, {b.T("&copy;")})})})}),
            "<p><a href=\"/x\"><em>&amp;copy;</em></a></p>\n");
  EXPECT_EQ(b.Doc({b.P({b.Link("/x", std::nullopt, {b.Image("/i.png", std::nullopt, "alt")})})}),
            "<p><a href=\"/x\"><img src=\"/i.png\" alt=\"alt\" /></a></p>\n");
}

TEST(HTMLRenderer, ImagesTellAbsentFromEmptyTitles) {
  Builder b;
  EXPECT_EQ(b.Doc({b.P({b.Image("/i.png", std::nullopt, "a \"b\" <c>")})}),
            "<p><img src=\"/i.png\" alt=\"a &quot;b&quot; &lt;c&gt;\" /></p>\n");
  // Unlike a link, an image with a present but empty title writes title="".
  EXPECT_EQ(b.Doc({b.P({b.Image("/i.png", std::string_view(), "a")})}),
            "<p><img src=\"/i.png\" alt=\"a\" title=\"\" /></p>\n");
  EXPECT_EQ(b.Doc({b.P({b.Image("/i.png", "t&t", "a")})}),
            "<p><img src=\"/i.png\" alt=\"a\" title=\"t&amp;t\" /></p>\n");
}

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(HTMLRendererDeathTest, UnknownKindStopsTheProgram) {
  Builder b;
  Node* bad = b.B(static_cast<NodeType>(99));
  // The statement runs in a child process, so the exit does not end the test program. The caret
  // ties the message to the start of what the child writes to standard error.
  EXPECT_DEATH(b.Render(bad), "^Unknown node type ");
}

TEST(Escaping, EscapeHTMLReplacesExactlyFourBytes) {
  std::string out;
  // The ampersand of an existing reference is escaped again, since this writer does not look for
  // references. The apostrophe and the two bytes of a UTF-8 letter pass through.
  escapeHTML(out, "<a href=\"x\">&amp;'\xC3\xA9</a>");
  EXPECT_EQ(out, "&lt;a href=&quot;x&quot;&gt;&amp;amp;'\xC3\xA9&lt;/a&gt;");
}

// Text is tested in blocks of sixteen, eight and four bytes, the last ones overlapping those
// before them: every byte value at every position of texts of every length up to past three
// blocks of sixteen, alone and with a second special byte at the end, must come out as a
// byte-by-byte escaper writes it. Each text fills a heap buffer of its own length, so that a
// read past its end shows under the address sanitiser.
TEST(Escaping, EscapeHTMLAcrossBlocks) {
  auto plain = [](std::string_view s) {
    std::string out;
    for (char c : s) {
      switch (c) {
        case '"':
          out += "&quot;";
          break;
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        default:
          out += c;
      }
    }
    return out;
  };
  for (std::size_t len = 0; len <= 50; ++len) {
    std::vector<char> buf(len, 'x');
    const std::string_view text(buf.data(), len);
    for (const bool ampAtEnd : {false, true}) {
      for (std::size_t at = 0; at < len; ++at) {
        for (int b = 0; b < 256; ++b) {
          std::fill(buf.begin(), buf.end(), 'x');
          if (ampAtEnd) buf.back() = '&';
          buf[at] = static_cast<char>(b);
          std::string out = "pre";
          escapeHTML(out, text);
          ASSERT_EQ(out, "pre" + plain(text))
              << "length " << len << ", byte " << b << " at " << at << ", & at end " << ampAtEnd;
        }
      }
    }
    std::string out = "pre";
    escapeHTML(out, text);
    ASSERT_EQ(out, "pre" + plain(text)) << "length " << len;
  }
}

TEST(Escaping, EscLinkDecodesThenEscapes) {
  // Decoding comes first, so an apostrophe reference ends as a bare apostrophe. A named reference
  // may lack its semicolon, as in "&copy=2". Number zero gives U+FFFD and hex 80 the euro sign.
  // The nvlt reference stands for two code points, the first a less-than sign, which must still be
  // escaped.
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"a?b=1&amp;c=2", "a?b=1&amp;c=2"},
      {"&quot;", "&quot;"},
      {"&#39;", "'"},
      {"&copy;", "\xC2\xA9"},
      {"?x=1&copy=2", "?x=1\xC2\xA9=2"},
      {"&", "&amp;"},
      {"&#0;", "\xEF\xBF\xBD"},
      {"&#x80;", "\xE2\x82\xAC"},
      // References one after another, among bytes that need escaping, each decoded on its own.
      {"<a&amp;b&lt;\"&&#62;x&", "&lt;a&amp;b&lt;&quot;&amp;&gt;x&amp;"},
      {"&nvlt;&copy;", "&lt;\xE2\x83\x92\xC2\xA9"},
  };
  for (const Case& c : cases) {
    std::string out;
    escLink(out, c.in);
    EXPECT_EQ(out, c.want) << c.in;
  }
}

// escLink decodes one reference at a time, straight into the output; it must write what
// decoding the whole text first and then escaping it writes. Every text of up to six bytes
// (room for two references in a row) over an alphabet that makes references, broken ones and
// bytes to escape is checked.
TEST(Escaping, EscLinkEqualsDecodingThenEscaping) {
  constexpr std::string_view alphabet = "&#3;amp<";
  std::string text;
  // The lambda holds text by reference, so it checks whatever the loops below last put there.
  auto check = [&text] {
    std::string got = "pre", want = "pre";
    escLink(got, text);
    escapeHTML(want, charref::Decode(text, charref::Mode::Text));
    ASSERT_EQ(got, want) << text;
  };
  // Counts through every text of `len` bytes, as digits of a number in base alphabet.size().
  for (std::size_t len = 1; len <= 6; ++len) {
    // One digit for each byte of the text, all zero at first, which is the text made of ampersands
    // alone. With eight letters in the alphabet, the six lengths give 299592 texts.
    std::vector<std::size_t> digits(len, 0);
    for (;;) {
      text.clear();
      for (std::size_t d : digits)
        text += alphabet[d];
      check();
      std::size_t i = 0;
      // Adds one with carry, lowest digit first. For length 2, digits 7,0 are the text "<&"; the
      // first digit reaches 8, is set to 0 and carries, giving 0,1, the text "&#". Testing i
      // before the digit keeps the index in range.
      while (i < len && ++digits[i] == alphabet.size())
        digits[i++] = 0;
      // The carry ran off the last digit, so all texts of this length have been seen.
      if (i == len) break;
    }
  }
}

}  // namespace
}  // namespace tarnwick
