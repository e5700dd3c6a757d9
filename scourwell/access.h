// The package's way into a Policy, which keeps its tables, its step runner and the pieces of
// its pass away from callers: the compiled policies, the bundles and the package's tests go
// through here. Internal to the package.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scourwell/policy.h"

namespace scourwell::internal {

struct policyAccess {
  // A policy that reads the constant tables of `constant`, which must outlive it.
  static Policy fromConstant(const policyView& constant) { return Policy(constant); }

  // The switches and tables the pass reads.
  static const policyView& view(const Policy& p) { return p; }

  static void apply(Policy& p, std::span<const policyStep> steps) { p.apply(steps); }
  static void addDefaultElementsWithoutAttrs(Policy& p) { p.addDefaultElementsWithoutAttrs(); }
  static void addDefaultSkipElementContent(Policy& p) { p.addDefaultSkipElementContent(); }

  // The URL check's answer as a value: the URL in normal form when it may stay, nothing when
  // it must go.
  static std::optional<std::string> validURL(const Policy& p, std::string_view rawurl) {
    std::string normal;
    switch (p.checkURL(rawurl, normal)) {
      case Policy::urlVerdict::drop:
        return std::nullopt;
      case Policy::urlVerdict::keep:
        return std::string(rawurl);
      case Policy::urlVerdict::rewrite:
        break;
    }
    return normal;
  }
};

}  // namespace scourwell::internal
