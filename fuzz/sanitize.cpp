// The sanitiser alone, on any bytes as HTML: what comes out must hold only what the policy
// allows, whatever went in; with the UGC policy, and with it and every switch on. One policy serves
// every input (a policy is a value to reuse), which also lets the fuzzer spend its time in the pass
// rather than in building tables.
#include <string>

#include "fuzz/properties.h"
#include "fuzz/target.h"
#include "scourwell/policies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const scourwell::Policy policy = scourwell::UGCPolicy();
  for (const scourwell::Policy* p : {&policy, &fuzz::everySwitchOnPolicy()}) {
    const std::string clean = p->SanitizeBytes(fuzz::bytes(data, size));
    fuzz::checkSanitised(*p, clean);
  }
  return 0;
}
