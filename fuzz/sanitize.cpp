// The sanitiser alone, on any bytes as HTML: what comes out must hold only what the policy
// allows, whatever went in.
#include <string>

#include "fuzz/properties.h"
#include "fuzz/target.h"
#include "scourwell/policies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const scourwell::Policy rules = scourwell::UGCPolicy();
  const std::string_view html = fuzz::bytes(data, size);
  const std::string clean = scourwell::UGCPolicy().SanitizeBytes(html);
  fuzz::checkSanitised(rules, clean);
  return 0;
}
