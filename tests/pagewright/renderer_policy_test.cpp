// What the UGC policy keeps of the HTML renderer's optional markup, for a caller that renders
// with flags of its own and sanitises the result as pagewright does.
#include <gtest/gtest.h>

#include <string>

#include "scourwell/policies.h"
#include "tarnwick/html.h"
#include "tarnwick/markdown.h"

namespace {

using namespace tarnwick;

struct Case {
  HTMLFlags flags;
  std::string_view markdown;
  std::string_view page;
};

TEST(RendererFlagsThroughThePolicy, KeepsWhatThePolicyAllows) {
  const Case cases[] = {
      // The policy sets its own rel on every link and drops target.
      {HTMLRelNofollow | HTMLRelNoreferrer | HTMLRelNoopener | HTMLTargetBlank, "[a](http://x.org)",
       "<p><a href=\"http://x.org\" rel=\"nofollow\">a</a></p>\n"},
      {HTMLOmitLinks, "[a](http://x.org)", "<p><tt>a</tt></p>\n"},
      {HTMLSafeLinksOnly, "[a](javascript:x)", "<p><tt>a</tt></p>\n"},
      {HTMLXHTMLStyle, "a  \nb", "<p>a<br/>\nb</p>\n"},
      {HTMLTypographic | HTMLTypoDashes, "\"a\" -- b",
       "<p>\xE2\x80\x9C"
       "a\xE2\x80\x9D \xE2\x80\x94 b</p>\n"},
      // The page's head, with its title, and the body tags go; the line feeds stay.
      {HTMLWholePage, "p", "\n\n\n  \n  \n\n\n<p>p</p>\n\n\n\n"},
  };
  const scourwell::Policy policy = scourwell::UGCPolicy();
  for (const Case& c : cases) {
    HTMLRendererParameters params;
    params.Flags = c.flags;
    params.Title = "T";
    const std::string html =
        tarnwick::Run(c.markdown, {WithNoExtensions(), WithRenderer(NewHTMLRenderer(params))});
    EXPECT_EQ(policy.SanitizeBytes(html), c.page) << "flags " << c.flags << ": " << c.markdown;
  }
}

}  // namespace
