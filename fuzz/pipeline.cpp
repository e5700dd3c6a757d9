// The whole page: Markdown through the engine and the sanitiser, as pagewright runs it. Beyond
// not crashing, the page must end with a line feed and hold only what the policy allows.
#include <string>

#include "fuzz/properties.h"
#include "fuzz/target.h"
#include "scourwell/policies.h"
#include "tarnwick/markdown.h"

namespace {

// The page function's steps between reading standard input and writing standard output.
std::string page(std::string_view input) {
  const std::string fragment = tarnwick::Run(input, {tarnwick::WithNoExtensions()});
  std::string out = scourwell::UGCPolicy().SanitizeBytes(fragment);
  out.push_back('\n');
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const scourwell::Policy rules = scourwell::UGCPolicy();
  const std::string out = page(fuzz::bytes(data, size));
  if (out.empty() || out.back() != '\n') fuzz::fail("the page does not end with a line feed");
  fuzz::checkSanitised(rules, out);
  return 0;
}
