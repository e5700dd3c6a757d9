// The sanitiser alone, on any bytes as HTML: what comes out must hold only what the policy
// allows, whatever went in. One policy serves every input (a policy is a value to reuse), which
// also lets the fuzzer spend its time in the pass rather than in building tables.
#include <string>

#include "fuzz/properties.h"
#include "fuzz/target.h"
#include "scourwell/policies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const scourwell::Policy policy = scourwell::UGCPolicy();
  const std::string clean = policy.SanitizeBytes(fuzz::bytes(data, size));
  fuzz::checkSanitised(policy, clean);
  return 0;
}
