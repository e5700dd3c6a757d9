// The whole page: Markdown through the engine and the sanitiser, as pagewright runs it. Beyond
// not crashing, the page must end with a line feed and hold only what the policy allows.
#include <string>

#include "fuzz/properties.h"
#include "fuzz/target.h"
#include "pagewright/page.h"
#include "scourwell/policies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const scourwell::Policy rules = scourwell::UGCPolicy();
  const std::string out = pagewright::Page(fuzz::bytes(data, size));
  if (out.empty() || out.back() != '\n') fuzz::fail("the page does not end with a line feed");
  fuzz::checkSanitised(rules, out);
  return 0;
}
