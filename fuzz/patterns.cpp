// The value patterns' hand-written matchers against RE2, the engine of record: on any bytes as
// a value, each pattern of the package's policies must give RE2's answer.
#include <set>
#include <vector>

#include "fuzz/target.h"
#include "scourwell/access.h"
#include "scourwell/policies.h"

namespace {

// Every pattern the UGC policy's rules hold, the named ones and the bundles' own among them.
std::vector<const scourwell::Pattern*> patterns() {
  const scourwell::Policy ugc = scourwell::UGCPolicy();
  const scourwell::internal::policyView& p = scourwell::internal::policyAccess::view(ugc);
  std::set<const scourwell::Pattern*> seen;
  for (const auto& [attr, rule] : p.globalAttrs)
    seen.insert(rule.regexp);
  for (const auto& [el, rule] : p.elsAndAttrs) {
    for (const auto& [attr, attrRule] : rule.attrs)
      seen.insert(attrRule.regexp);
  }
  seen.erase(nullptr);
  return {seen.begin(), seen.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<const scourwell::Pattern*> all = patterns();
  const std::string_view value = fuzz::bytes(data, size);
  for (const scourwell::Pattern* p : all) {
    if (p->Match(value) != p->MatchRE2(value))
      fuzz::fail("a matcher disagrees with RE2", p->Source());
  }
  return 0;
}
