// Lazy compilation of value patterns, counted.
#include "scourwell/pattern.h"

#include <re2/re2.h>

namespace scourwell {

namespace {

std::atomic<std::size_t> compiledCount{0};

}  // namespace

const re2::RE2& Pattern::Compiled() const {
  std::call_once(once_, [this] {
    // RE2 logs a bad pattern on standard error by default; the caller asks with Error instead.
    re2::RE2::Options options;
    options.set_log_errors(false);
    re_ = new re2::RE2(re2::StringPiece(source_.data(), source_.size()), options);
    compiledCount.fetch_add(1, std::memory_order_relaxed);
  });
  return *re_;
}

bool Pattern::MatchRE2(std::string_view value) const {
  return re2::RE2::PartialMatch(re2::StringPiece(value.data(), value.size()), Compiled());
}

std::string Pattern::Error() const {
  if (match_ != nullptr) return {};
  return Compiled().ok() ? std::string() : Compiled().error();
}

std::size_t Pattern::CompiledCount() {
  return compiledCount.load(std::memory_order_relaxed);
}

}  // namespace scourwell
