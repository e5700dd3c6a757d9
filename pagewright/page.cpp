// The page function's work: render, sanitise, add the line feed.
#include "pagewright/page.h"

#include "scourwell/policies.h"
#include "tarnwick/markdown.h"

namespace pagewright {

std::string Page(std::string_view markdown, const std::function<void()>& doneWithInput) {
  std::string fragment = tarnwick::Run(markdown, {tarnwick::WithNoExtensions()});
  if (doneWithInput) doneWithInput();
  std::string page = scourwell::UGCPolicy().SanitizeBytes(fragment);
  fragment = std::string();  // give the fragment's memory back before the page grows
  page.push_back('\n');
  return page;
}

}  // namespace pagewright
