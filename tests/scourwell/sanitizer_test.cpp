// The sanitiser fed in pieces against SanitizeBytes of the whole text: whatever the cuts, the
// output must be the same. The texts are the html5lib tokenizer inputs, alone and behind start
// tags that switch the tokenizer to raw text, and a table of constructs that a cut can fall
// inside of (tags, comments, character references, CR LF, raw-text elements, and the renderer's
// own markup, which the sanitiser reads quickly where SanitizeBytes reads it in full).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hugepage/mapped.h"
#include "scourwell/policies.h"
#include "scourwell/sanitize.h"

namespace scourwell {
namespace {

// How the last piece goes in: fed, then Finish; or handed to FinishBuffer with the finish.
enum class last { fed, withFinish };

// Feeds `html` cut at the offsets `cuts` (ascending), then finishes. The sanitiser reads from
// the first byte on.
std::string streamed(const Policy& p, std::string_view html, const std::vector<std::size_t>& cuts,
                     last how = last::fed) {
  Sanitizer s(p, html.size(), 0);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    s.Feed(html.substr(from, cut - from));
    from = cut;
  }
  if (how == last::withFinish) return std::string(s.FinishBuffer(html.substr(from)).view());
  s.Feed(html.substr(from));
  return s.Finish();
}

std::vector<std::string> html5libInputs() {
  std::vector<std::string> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(PW_HTML5LIB_DIR)) {
    if (entry.path().extension() != ".test") continue;
    std::ifstream in(entry.path());
    const nlohmann::json doc = nlohmann::json::parse(in);
    for (const nlohmann::json& t : doc.value("tests", nlohmann::json::array()))
      inputs.push_back(t.at("input").get<std::string>());
  }
  return inputs;
}

const std::vector<std::string>& fixtures() {
  static const std::vector<std::string> f = {
      "",
      "  \r\n\t ",
      "\xC2\xA0 \xE2\x80\x83",
      " \r\nx",
      "x",
      "Tom &amp; Jerry&#39;s &copy &#x3e; &notit; &amp",
      "a\r\nb\r\n\r\nc\r",
      "<p>one</p>\r\n<p>two &lt; three</p>\n",
      R"(<a href="/x?a=1&amp;b=2" title='t &quot; q' rel=me>link</a> after)",
      "<img src=/i.png alt=\"a\r\nb\"/><br/>x",
      "<!-- a -- b --!> c <!--> d <!---> e",
      "<!DOCTYPE html><?pi x?></ x><![CDATA[y]]></>z",
      "<textarea>a<b>&amp;</textarea >after",
      "<title>t</TITLE/>u",
      "<style>p > a { }</style><b>s</b>",
      "<script><!-- <script> </script> --></script><i>x</i>",
      "<script>a</script\n>b",
      "<xmp><p></xmp><noscript></p></noscript>c",
      "<object><b>skipped</b><object>x</object></object>kept",
      "<plaintext><b>x</b></plaintext>",
      "<b>unclosed <a href='/x",
      "a<!-- unclosed",
      "a<textarea>unclosed <b>",
      "<p>x</",
      "<",
      // The renderer's own markup, which the quick reading takes, cut anywhere in it.
      "<p>a &amp; b&lt;c&gt; &quot;d&quot; it's</p>\n<h2 id=\"x&amp;y\">T</h2>\r\n",
      "<a href=\"/x?a=1&amp;b=2\" title=\"&quot;t&quot;\">l</a><br />\n<hr />",
      "<pre><code class=\"language-c&amp;\">a\r\nb\r</code></pre>\r",
      "<td align=\"right\">x&amp</td><img src=\"a.png\" alt=\"&lt;\" title=\"a\r\nb\" />",
      "<style>a &amp; b</style><p>x &amp; y</p><style />p &lt; q</style>"};
  return f;
}

// Start tags after which the tokenizer reads raw text of each kind.
const std::vector<std::string> kRawStarts = {"<textarea>", "<style>", "<script>", "<plaintext>",
                                             "<b>x<title>"};

// Every text that the cuts are tried on, with a policy that lets style and script through (so
// that raw text is written unescaped) as well as the UGC one.
std::vector<std::string> texts() {
  std::vector<std::string> all = fixtures();
  for (const std::string& in : html5libInputs()) {
    all.push_back(in);
    for (const std::string& start : kRawStarts)
      all.push_back(start + in);
  }
  return all;
}

std::vector<const Policy*> policies() {
  static const Policy ugc = UGCPolicy();
  static const Policy raw = [] {
    Policy p = NewPolicy();
    p.AllowElements("style", "script", "textarea", "title", "b", "p");
    p.AllowAttrs("href").OnElements("a");
    return p;
  }();
  return {&ugc, &raw};
}

TEST(Sanitizer, AnyOneCutGivesTheWholeResult) {
  for (const Policy* p : policies()) {
    for (const std::string& html : texts()) {
      const std::string want = p->SanitizeBytes(html);
      for (std::size_t cut = 0; cut <= html.size(); ++cut) {
        ASSERT_EQ(streamed(*p, html, {cut}), want) << "cut at " << cut << " of: " << html;
        ASSERT_EQ(streamed(*p, html, {cut}, last::withFinish), want)
            << "cut at " << cut << ", the rest with the finish, of: " << html;
      }
      // All of it with the finish, nothing fed before: read where it is.
      Sanitizer whole(*p, html.size());
      ASSERT_EQ(whole.FinishBuffer(html).view(), want) << html;
    }
  }
}

TEST(Sanitizer, ByteByByteAndRandomPiecesGiveTheWholeResult) {
  std::mt19937 rng(15);
  for (const Policy* p : policies()) {
    for (const std::string& html : texts()) {
      const std::string want = p->SanitizeBytes(html);
      std::vector<std::size_t> every(html.size());
      for (std::size_t i = 0; i < html.size(); ++i)
        every[i] = i;
      ASSERT_EQ(streamed(*p, html, every), want) << "byte by byte: " << html;
      for (int round = 0; round < 3; ++round) {
        std::vector<std::size_t> cuts;
        // Pieces of 0 to 7 bytes, empty ones included.
        for (std::size_t at = 0; at < html.size(); at += rng() % 8)
          cuts.push_back(at);
        ASSERT_EQ(streamed(*p, html, cuts), want) << "random pieces: " << html;
      }
    }
  }
}

// One long text: the tokens cross many pieces, and what is held back is retried as it grows.
TEST(Sanitizer, LongTextInRandomPieces) {
  std::string html;
  for (const std::string& in : html5libInputs())
    html += in + "<p>\r\n";
  std::mt19937 rng(4);
  for (const Policy* p : policies()) {
    const std::string want = p->SanitizeBytes(html);
    for (const std::size_t longest : {16, 300, 5000}) {
      std::vector<std::size_t> cuts;
      for (std::size_t at = 0; at < html.size(); at += rng() % longest)
        cuts.push_back(at);
      EXPECT_EQ(streamed(*p, html, cuts), want) << "pieces of up to " << longest;
    }
  }
}

// Held-back text far longer than a huge page, in huge-page memory: an unclosed comment keeps
// everything after it until it ends, then what follows is read on as it comes.
TEST(Sanitizer, HeldTextLongerThanAHugePage) {
  const Policy p = UGCPolicy();
  std::string html = "<p>a</p><!-- ";
  while (html.size() < 5 * hugepage::kHugePage)
    html += "<b>inside & the comment</b> ";
  html += "--> <i>after</i> ";
  while (html.size() < 6 * hugepage::kHugePage)
    html += "<a href='/x'>y</a> &amp; z<!-- c --> ";
  html += "<!-- unclosed at the end <b>";
  const std::string want = p.SanitizeBytes(html);
  for (const std::size_t piece : {std::size_t{1000}, std::size_t{64} * 1024}) {
    Sanitizer s(p, html.size(), hugepage::Mapped());
    for (std::size_t at = 0; at < html.size(); at += piece)
      s.Feed(std::string_view(html).substr(at, piece));
    EXPECT_EQ(s.Finish(), want) << "pieces of " << piece;
  }
}

}  // namespace
}  // namespace scourwell
