// The tokenizer's own rules, beyond what the html5lib tests reach: raw-text elements entered by
// the tokenizer itself, line ends and NUL in every kind of token, the error token, views of the
// input, and inputs that would make a careless tokenizer slow, large or crash.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "htmltok/tokenizer.h"

namespace {

using htmltok::Token;
using htmltok::Tokenizer;
using htmltok::TokenType;

// Tokens in a compact form: T:text  S:name[k=v,...]  SC:name[...]  E:name  C:comment  D:doctype,
// joined by " | ", the final error token left out.
std::string render(const Token& t) {
  // Types that carry only Data return at once. Start and self-closing tags share one branch
  // because only they print attributes. Error alone breaks out to the last line, where Eof tells a
  // normal end from a failure.
  switch (t.Type) {
    case TokenType::Text:
      return "T:" + std::string(t.Data);
    case TokenType::EndTag:
      return "E:" + std::string(t.Data);
    case TokenType::Comment:
      return "C:" + std::string(t.Data);
    case TokenType::Doctype:
      return "D:" + std::string(t.Data);
    case TokenType::StartTag:
    case TokenType::SelfClosingTag: {
      // The parentheses are needed: ?: binds more loosely than +, so without them the name and
      // bracket would be added to "SC:" only.
      std::string s = (t.Type == TokenType::StartTag ? "S:" : "SC:") + std::string(t.Data) + "[";
      for (std::size_t i = 0; i < t.Attr.size(); ++i) {
        // Key and value are joined with "=" even when the value is empty, so <a/b> prints as
        // S:a[b=], and a key that itself starts with "=" prints as S:a[=b=].
        if (i > 0) s += ',';
        s += std::string(t.Attr[i].Key) + "=" + std::string(t.Attr[i].Val);
      }
      return s + "]";
    }
    case TokenType::Error:
      break;
  }
  return t.Eof ? "EOF" : "FAILED";
}

// Runs the whole input through one Tokenizer and joins what render() gives for each token. Each
// token is turned into an owned string before the next call to Next(), as its views need not last
// longer. A normal end adds nothing, so input that yields no token gives "", while a failed end
// adds " | FAILED" and so breaks the comparison with the wanted string.
std::string tokens(std::string_view input) {
  Tokenizer tz(input);
  std::string out;
  for (;;) {
    const Token& t = tz.Next();
    if (t.Type == TokenType::Error) {
      if (!t.Eof) out += " | FAILED";
      return out;
    }
    // The separator goes before each token but the first, so "a</>b" gives "T:a | C: | T:b" with
    // nothing trailing.
    if (!out.empty()) out += " | ";
    out += render(t);
  }
}

// The fields are views and own nothing. The cases are built from string literals, which live as
// long as the program; an expected value put together at run time would dangle here once its
// temporary string was gone.
struct Case {
  std::string_view name;
  std::string_view input;
  std::string_view want;
};

// EXPECT rather than ASSERT, so one wrong case does not hide those after it; the case's name is
// printed with the failure.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(tokens(c.input), c.want) << c.name;
}

// No state is set from outside: the start tag in each input is what puts the tokenizer into raw
// text. Two cut-off cases differ on purpose. In "<style>a</style" nothing follows the name, so it
// stays text. In "<title>a</title x" the space has already made it an end tag, which is then
// dropped for want of its ">", leaving only T:a.
TEST(Tokenizer, RawTextElements) {
  runCases({
      {"script content is text", "<script>a<b>&amp;</script>x",
       "S:script[] | T:a<b>&amp; | E:script | T:x"},
      {"end tag in any case, then space", "<SCRIPT>a</ScRiPt\n>x",
       "S:script[] | T:a | E:script | T:x"},
      {"end tag then slash, attributes dropped", "<style>a</style/ x=1>b",
       "S:style[] | T:a | E:style | T:b"},
      {"longer name does not close", "<style>a</styles>b</style>",
       "S:style[] | T:a</styles>b | E:style"},
      {"name cut off by the end is text", "<style>a</style", "S:style[] | T:a</style"},
      {"another end tag does not close", "<xmp>a</b></xmp>", "S:xmp[] | T:a</b> | E:xmp"},
      {"every raw-text element",
       "<iframe><b></iframe><noembed><b></noembed><noframes><b></noframes>"
       "<noscript><b></noscript><xmp><b></xmp>",
       "S:iframe[] | T:<b> | E:iframe | S:noembed[] | T:<b> | E:noembed | S:noframes[] | T:<b> | "
       "E:noframes | S:noscript[] | T:<b> | E:noscript | S:xmp[] | T:<b> | E:xmp"},
      {"RAWTEXT is not decoded", "<xmp>&amp;</xmp>", "S:xmp[] | T:&amp; | E:xmp"},
      {"textarea and title are decoded", "<textarea>&lt;b&gt;</textarea><title>&copy;</title>",
       "S:textarea[] | T:<b> | E:textarea | S:title[] | T:\xC2\xA9 | E:title"},
      {"textarea keeps tags as text", "<textarea><b>x</b></textarea>",
       "S:textarea[] | T:<b>x</b> | E:textarea"},
      {"empty raw text gives no text token", "<title></title>", "S:title[] | E:title"},
      {"self-closing start enters raw text too", "<script/>a<b>c</script>d",
       "SC:script[] | T:a<b>c | E:script | T:d"},
      {"unclosed raw text runs to the end", "<style>a<b>", "S:style[] | T:a<b>"},
      {"plaintext runs to the end", "<plaintext>a</plaintext><b>",
       "S:plaintext[] | T:a</plaintext><b>"},
      {"upper-case start tag", "<TITLE>a</title>", "S:title[] | T:a | E:title"},
      {"end tag cut off after the name", "<title>a</title x", "S:title[] | T:a"},
      {"raw-text end tag only closes raw text", "</script><b>", "E:script | S:b[]"},
  });
}

// After "<!--" a nested <script> hides the next </script>, which only ends the nested part. In
// "<!--<script>-></script>--></script>" the "->" has one dash too few to end the section, so the
// first </script> is still hidden and the last one closes the element. In "<!-->" the two opening
// dashes also serve as the closing ones.
TEST(Tokenizer, ScriptEscapes) {
  runCases({
      // An end tag inside "<!--" still ends the script, as in the standard's states.
      {"end tag in an escaped section", "<script><!--</script>x",
       "S:script[] | T:<!-- | E:script | T:x"},
      {"double-escaped part hides the end tag", "<script><!--<script></script>--></script>x",
       "S:script[] | T:<!--<script></script>--> | E:script | T:x"},
      {"double escape closed, then end tag counts", "<script><!--<script></script></script>x",
       "S:script[] | T:<!--<script></script> | E:script | T:x"},
      {"--> in the double-escaped part ends the section", "<script><!--<script>--></script>x",
       "S:script[] | T:<!--<script>--> | E:script | T:x"},
      {"<!--> closes at once", "<script><!--></script>x", "S:script[] | T:<!--> | E:script | T:x"},
      {"-> after one dash does not close", "<script><!--<script>-></script>--></script>",
       "S:script[] | T:<!--<script>-></script>--> | E:script"},
      {"<scripts> is not a double escape", "<script><!--<scripts></script>x",
       "S:script[] | T:<!--<scripts> | E:script | T:x"},
      {"case-insensitive double escape", "<script><!--<SCRIPT ></script>--></script>",
       "S:script[] | T:<!--<SCRIPT ></script>--> | E:script"},
      {"unclosed double escape runs to the end", "<script><!--<script></script>",
       "S:script[] | T:<!--<script></script>"},
  });
}

// A pair "\r\n" becomes one line feed and a lone "\r" becomes one too, but "\n\r" is two line
// ends: "a\r\nb\rc\n\rd" gives "a\nb\nc\n\nd".
TEST(Tokenizer, LineEndsAndNul) {
  // U+FFFD, the replacement character, in UTF-8. It takes the place of NUL everywhere below except
  // in ordinary text.
  const std::string fffd = "\xEF\xBF\xBD";
  runCases({
      {"text", "a\r\nb\rc\n\rd", "T:a\nb\nc\n\nd"},
      {"attribute values", "<a b=\"1\r\n2\" c='3\r4' d=5\r>", "S:a[b=1\n2,c=3\n4,d=5]"},
      {"CR separates attributes", "<a\rb\r=\rc>", "S:a[b=c]"},
      {"comment", "<!--a\r\nb\r-->", "C:a\nb\n"},
      {"bogus comment", "<?a\r\nb>", "C:?a\nb"},
      {"raw text", "<xmp>a\r\nb\r</xmp\r>", "S:xmp[] | T:a\nb\n | E:xmp"},
      {"trailing CR", "a\r", "T:a\n"},
  });
  // The lengths are given because a view made from a bare literal would stop at the NUL. The
  // wanted 5 bytes are "T:" and the three bytes of text.
  runCases({
      {"NUL stays in data text", std::string_view("a\0b", 3), std::string_view("T:a\0b", 5)},
  });
  // Pairs of owned strings instead of Case, because the wanted values are put together at run time
  // from fffd. The input lengths count the NUL and leave out the literal's own terminator:
  // "<!--\0-->" is 8 bytes. A length that is wrong would cut the markup short or add a stray NUL.
  const std::vector<std::pair<std::string, std::string>> nul = {
      {std::string("<a\0b c\0d=\"e\0f\">", 15), "S:a" + fffd + "b[c" + fffd + "d=e" + fffd + "f]"},
      {std::string("<xmp>a\0</xmp>", 13), "S:xmp[] | T:a" + fffd + " | E:xmp"},
      {std::string("<script>a\0</script>", 19), "S:script[] | T:a" + fffd + " | E:script"},
      {std::string("<title>a\0</title>", 17), "S:title[] | T:a" + fffd + " | E:title"},
      {std::string("<plaintext>\0", 12), "S:plaintext[] | T:" + fffd},
      {std::string("<!--\0-->", 8), "C:" + fffd},
      {std::string("<!\0>", 4), "C:" + fffd},
      {std::string("<!DOCTYPE a\0B>", 14), "D:a" + fffd + "b"},
  };
  for (const auto& [input, want] : nul)
    EXPECT_EQ(tokens(input), want);
}

// A reference without its semicolon is read differently by place. In a value, "&notit;" and
// "&not=" stay as written because a letter or "=" follows the part that matches, while "&lt" at
// the end of the value is decoded. In text the matching "&not" is decoded in both. In <a b=c/> the
// slash is kept in the value and still makes the tag self-closing.
TEST(Tokenizer, TagsAndAttributes) {
  runCases({
      {"names lower-cased in ASCII only", "<DiV CLASS=X>\xC3\x84</DIV>",
       "S:div[class=X] | T:\xC3\x84 | E:div"},
      {"non-ASCII bytes kept in names", "<a\xC3\x84 \xC3\x84=1>", "S:a\xC3\x84[\xC3\x84=1]"},
      {"< before a non-ASCII letter is text", "<\xC3\x84>", "T:<\xC3\x84>"},
      {"duplicates kept in source order", "<a x=1 y=2 X=3 x=4>", "S:a[x=1,y=2,x=3,x=4]"},
      {"key starting with =", "<a =b>", "S:a[=b=]"},
      {"values decoded with attribute rules", "<a b='&amp;&lt' c=&notit; d=&not=>",
       "S:a[b=&<,c=&notit;,d=&not=]"},
      {"text decodes what attributes keep", "&notit; &not=", "T:\xC2\xACit; \xC2\xAC="},
      {"quoted value holds >", "<a b=\"x>y\">", "S:a[b=x>y]"},
      {"end tag attributes are dropped", "</a b=\"1\" c>", "E:a"},
      {"self-closing", "<br/><br /><a b='c'/>", "SC:br[] | SC:br[] | SC:a[b=c]"},
      {"slash ending an unquoted value", "<a b=c/>", "SC:a[b=c/]"},
      {"slash before attributes", "<a/b>", "S:a[b=]"},
      {"end tags never self-close", "</a/>", "E:a"},
      {"< after a letter-less < is text", "a<1<<b>", "T:a<1< | S:b[]"},
  });
}

// Bogus comments and doctypes end at the first ">", even inside quotes: the identifier "a>b" is
// split and b"> comes out as text. A comment cut off by the end of input loses its trailing
// dashes, so "<!--a<b>--" gives a<b>.
TEST(Tokenizer, CommentsDoctypesAndBogus) {
  runCases({
      {"comment", "<!-- a -- b -->x", "C: a -- b  | T:x"},
      {"short comments", "<!--><!--->x", "C: | C: | T:x"},
      {"--!> closes", "<!--a--!>x", "C:a | T:x"},
      {"unterminated comment runs to the end", "<!--a<b>--", "C:a<b>"},
      {"doctype name", "<!DOCTYPE html>x", "D:html | T:x"},
      {"doctype in any case, ids left out", "<!doctype HTML PUBLIC \"a>b\">", "D:html | T:b\">"},
      {"doctype without a name", "<!DOCTYPE>", "D:"},
      {"unterminated doctype", "<!DOCTYPE html", "D:html"},
      {"processing instruction", "<?php echo 1 ?>x", "C:?php echo 1 ? | T:x"},
      {"CDATA ends at the first >", "<![CDATA[a>b]]>", "C:[CDATA[a | T:b]]>"},
      {"</ and a non-letter", "</ a>x</1>", "C: a | T:x | C:1"},
      {"</> is an empty comment", "a</>b", "T:a | C: | T:b"},
      {"</ at the end is text", "a</", "T:a</"},
      {"< at the end is text", "a<", "T:a<"},
      {"<! at the end is an empty comment", "<!", "C:"},
  });
}

// A tag the input ends inside gives no token, but text before it is still delivered. An empty
// wanted string also means that the stream ended normally, since a failure would add to it. In <b
// c="d> the ">" belongs to the value, whose quote is never closed.
TEST(Tokenizer, CutOffTagsProduceNoToken) {
  runCases({
      {"tag name", "hello <b", "T:hello "},
      {"after name", "<b ", ""},
      {"attribute key", "<b c", ""},
      {"before value", "<b c=", ""},
      {"quoted value", "<b c=\"d>", ""},
      {"unquoted value", "<b c=d", ""},
      {"after a slash", "<b/", ""},
      {"end tag", "x</b", "T:x"},
  });
}

TEST(Tokenizer, ErrorTokenRepeatsAtTheEnd) {
  Tokenizer tz("a");
  EXPECT_EQ(tz.Next().Type, TokenType::Text);
  // Calling Next() past the end is allowed and must keep giving the same empty Error token.
  for (int i = 0; i < 3; ++i) {
    const Token& t = tz.Next();
    EXPECT_EQ(t.Type, TokenType::Error);
    EXPECT_TRUE(t.Eof);
    EXPECT_TRUE(t.Data.empty());
  }
  Tokenizer empty("");
  EXPECT_EQ(empty.Next().Type, TokenType::Error);
}

// Text, names and values that need no rewriting are views of the input, not copies.
TEST(Tokenizer, PlainSpansAreNotCopied) {
  const std::string input = "plain text<a href=\"/x\" title=y>more</a>";
  // Tests by address whether a view lies inside input. The upper bound is inclusive so that an
  // empty view at the very end also counts. The input must be a named string that outlives the
  // tokenizer, as the views point into it.
  const auto inInput = [&](std::string_view v) {
    return v.data() >= input.data() && v.data() + v.size() <= input.data() + input.size();
  };
  Tokenizer tz(input);
  EXPECT_TRUE(inInput(tz.Next().Data));
  const Token& a = tz.Next();
  ASSERT_EQ(a.Attr.size(), 2u);
  EXPECT_TRUE(inInput(a.Data));
  for (const htmltok::Attribute& at : a.Attr)
    EXPECT_TRUE(inInput(at.Key) && inInput(at.Val));
}

// Rewritten names and values all stay valid together until the next token, however many.
TEST(Tokenizer, ManyRewrittenAttributesStayValid) {
  // The upper-case A and K force the names to be lower-cased and "&amp;" forces the values to be
  // decoded, so none of these strings can be a plain view of the input. For i = 52 the source
  // K52="v&amp;xx" must read back as k52 and v&xx.
  std::string input = "<A";
  for (int i = 0; i < 5000; ++i)
    input += " K" + std::to_string(i) + "=\"v&amp;" + std::string(i % 50, 'x') + "\"";
  input += ">";
  Tokenizer tz(input);
  const Token& t = tz.Next();
  ASSERT_EQ(t.Type, TokenType::StartTag);
  ASSERT_EQ(t.Attr.size(), 5000u);
  EXPECT_EQ(t.Data, "a");
  // Read only after the whole tag is done: if storage had moved while later attributes were added,
  // the early keys and values would show it here.
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(t.Attr[i].Key, "k" + std::to_string(i));
    ASSERT_EQ(t.Attr[i].Val, "v&" + std::string(i % 50, 'x'));
  }
}

// A tag of very many attributes holds room for about as many records as it has, not for twice
// as many, whatever forms its attributes take ("/" between them, ">" inside a quoted value).
TEST(Tokenizer, ManyAttributesTakeRoomForThemselves) {
  // The forms repeat every five attributes, which fixes the indexes checked below: 2 is c='>',
  // 39998 is the d form (39998 % 5 = 3) and 39999 is the last form. The "/" before d adds no
  // attribute of its own.
  const std::string forms[] = {" a", " b=1", " c='>'", " / d=\"x>y\"", " E&amp;=v"};
  std::string input = "<x";
  const std::size_t count = 40000;
  for (std::size_t i = 0; i < count; ++i)
    input += forms[i % 5];
  input += "><y z>";
  Tokenizer tz(input);
  const Token& t = tz.Next();
  ASSERT_EQ(t.Type, TokenType::StartTag);
  ASSERT_EQ(t.Attr.size(), count);
  // An exact match: a vector that doubled from 1 would end with room for 65536 records instead of
  // 40000.
  EXPECT_EQ(t.Attr.capacity(), count);
  EXPECT_EQ(t.Attr[2].Val, ">");
  EXPECT_EQ(t.Attr[count - 2].Key, "d");
  EXPECT_EQ(t.Attr[count - 2].Val, "x>y");
  // Keys are lower-cased but references in them are not decoded.
  EXPECT_EQ(t.Attr[count - 1].Key, "e&amp;");
  // The checks on t come before this call, since a token's strings are valid only until the next
  // one. The second tag shows that the 40000 attributes do not carry over into it.
  const Token& next = tz.Next();
  ASSERT_EQ(next.Type, TokenType::StartTag);
  EXPECT_EQ(next.Data, "y");
  EXPECT_EQ(next.Attr.size(), 1u);
}

// Inputs that are slow for a tokenizer that rescans or recurses. Each is a few megabytes; a
// quadratic pass over any of them would take hours, a linear one well under the bound.
TEST(Tokenizer, PathologicalInputsRunInLinearTime) {
  constexpr std::size_t kSize = 4 << 20;
  // Adds whole units until the size is reached, so the result may run past kSize by less than one
  // unit before the tail is added.
  const auto repeat = [](std::string_view unit, std::string_view tail = "") {
    std::string s;
    s.reserve(kSize + tail.size());
    while (s.size() < kSize)
      s += unit;
    return s + std::string(tail);
  };
  // Each input keeps one kind of scan busy. Some never finish what they open, such as "<a<a<a",
  // which is a single endless tag name. Some are near misses, such as "</scrip" repeated in a
  // script, where each start of an end tag has to be given up. " a" repeated after "<x" makes one
  // tag of 2097152 attributes.
  const std::vector<std::string> inputs = {
      repeat("<"),
      repeat("<a"),
      repeat("</<!--"),
      repeat("<!--"),
      repeat("<!DOCTYPE"),
      repeat("<?"),
      repeat("<![CDATA["),
      "<x" + repeat(" a", ">"),
      repeat(" a=\"&amp;\""),
      repeat("<a b=\""),
      repeat("&"),
      repeat("&amp"),
      "&" + repeat("a"),
      repeat("-"),
      "<!--" + repeat("-!"),
      "<script>" + repeat("<!--<script>"),
      "<script><!--" + repeat("</scrip"),
      "<title>" + repeat("</titl"),
      repeat("\r"),
      repeat(std::string_view("\0", 1)),
      repeat("<b>x</b>"),
  };
  for (const std::string& in : inputs) {
    const auto start = std::chrono::steady_clock::now();
    Tokenizer tz(in);
    std::size_t count = 0;
    while (tz.Next().Type != TokenType::Error)
      ++count;
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Only the first 24 bytes go into the message, as the whole input is megabytes long.
    EXPECT_LT(secs, 20.0) << in.substr(0, 24);
    // Each token must use up at least one byte, so there can't be more tokens than bytes.
    EXPECT_LE(count, in.size()) << in.substr(0, 24);
  }
}

// Random soups of the bytes the tokenizer reacts to: no crash, every token well formed, and the
// stream ends. Run under the sanitizers, this is where memory errors would show.
TEST(Tokenizer, RandomInputsEndCleanly) {
  // NUL needs its explicit length, or the view would be empty. Whole words such as "script" and
  // "<!--" are included because single bytes would rarely spell them, and raw text and comments
  // would hardly be reached.
  static constexpr std::string_view kAlphabet[] = {"<",
                                                   ">",
                                                   "/",
                                                   "!",
                                                   "?",
                                                   "-",
                                                   "=",
                                                   "\"",
                                                   "'",
                                                   "&",
                                                   ";",
                                                   "#",
                                                   "x",
                                                   "a",
                                                   "A",
                                                   " ",
                                                   "\r",
                                                   "\n",
                                                   std::string_view("\0", 1),
                                                   "\xFF",
                                                   "\xC3",
                                                   "script",
                                                   "title",
                                                   "xmp",
                                                   "plaintext",
                                                   "--",
                                                   "<!--",
                                                   "-->",
                                                   "DOCTYPE",
                                                   "[CDATA[",
                                                   "amp",
                                                   "#x41",
                                                   "not"};
  // A fixed seed, so a failing input comes up again on the next run with the same standard
  // library.
  std::mt19937 rng(20240229);
  // Both ends of the distribution are inclusive, hence the - 1.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kAlphabet) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::string in;
    // Counts pieces, not bytes: 0 to 63 of them, so the empty input occurs too.
    const std::size_t len = rng() % 64;
    for (std::size_t i = 0; i < len; ++i)
      in += kAlphabet[pick(rng)];
    Tokenizer tz(in);
    std::size_t count = 0;
    for (;;) {
      const Token& t = tz.Next();
      if (t.Type == TokenType::Error) {
        EXPECT_TRUE(t.Eof) << in;
        break;
      }
      ++count;
      // ASSERT, because it leaves the test: if Next() stopped advancing and never gave Error, this
      // loop would otherwise not end.
      ASSERT_LE(count, in.size()) << in;
      const bool isText = t.Type == TokenType::Text;
      const bool hasAttrs = t.Type == TokenType::StartTag || t.Type == TokenType::SelfClosingTag;
      // Empty text must not be reported, while an empty comment, as from "<!-->", is a proper
      // token and is let through.
      EXPECT_FALSE(isText && t.Data.empty()) << in;
      // Attributes belong to start and self-closing tags only. Those of an end tag are dropped,
      // and none may be left over from an earlier tag.
      EXPECT_FALSE(!hasAttrs && !t.Attr.empty()) << in;
      for (const htmltok::Attribute& a : t.Attr) {
        // A key can't be empty even in <a =b>, because an "=" where a key should start becomes its
        // first character.
        EXPECT_FALSE(a.Key.empty()) << in;
      }
    }
  }
}

}  // namespace
