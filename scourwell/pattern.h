// A value pattern of the sanitiser's attribute rules. RE2 is the engine of record: a pattern
// accepts a value when its RE2 form matches somewhere in it (a search; anchors are the
// pattern's own). Compiling costs far more than a sanitising run needs: the twenty patterns of
// UGCPolicy take 27.5 million instructions to compile (callgrind) and about 5.5 ms, where a
// whole request on a document of median size (7 KB) takes 0.83 million instructions and about
// 1.8 ms, start-up included; one value with an accent once cost its request 6.25 million
// instructions, compiling Paragraph. So every pattern of the package carries a hand-written
// matcher that decides every value, UTF-8 or not, exactly as RE2 would (charclass.h says how
// RE2 reads a value), and no request with the package's policies compiles anything.
// Differential tests hold each matcher to RE2 over every code point and over random, invalid
// and real values. A pattern without a matcher (one a caller makes) is compiled on its first
// use, once per process.
//
// Errors: RE2 prints nothing. A source RE2 cannot compile fails closed: the pattern matches no
// value; Error gives RE2's reason, and Policy::CheckPatterns checks a whole policy. Compiling
// may throw std::bad_alloc; nothing else here throws.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace scourwell {

class Pattern {
 public:
  // Decides every value exactly as the RE2 source would.
  using matcher = bool (*)(std::string_view value);

  // `source` must outlive the pattern (the package's patterns use string literals). Nothing is
  // compiled here, so a pattern can be a constant-initialised global.
  constexpr explicit Pattern(std::string_view source, matcher match = nullptr)
      : source_(source), match_(match) {}
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // True when the pattern matches somewhere in `value`: the hand-written matcher's answer when
  // there is one, else RE2's.
  bool Match(std::string_view value) const {
    return match_ != nullptr ? match_(value) : MatchRE2(value);
  }

  // The answer of RE2 alone.
  bool MatchRE2(std::string_view value) const;

  // RE2's reason for rejecting the source, or "" when it compiles. A pattern with a matcher is
  // one of the package's, which compile: it gives "" without compiling.
  std::string Error() const;

  std::string_view Source() const { return source_; }
  bool HasMatcher() const { return match_ != nullptr; }

  // The compiled form; the first call compiles it. Safe to call from several threads.
  const re2::RE2& Compiled() const;

  // Whether a value has needed RE2 yet.
  bool IsCompiled() const { return re_.load(std::memory_order_acquire) != nullptr; }

  // How many patterns this process has compiled so far, so that tests can show that a run
  // compiled none.
  static std::size_t CompiledCount();

 private:
  std::string_view source_;
  matcher match_;
  mutable std::once_flag once_;
  // Compiled once and kept until the process ends. Never freed: patterns live for the whole
  // run, and a destructor would make each pattern a static constructor's work (registering it
  // to run at exit) in every process, which most requests never need.
  mutable std::atomic<re2::RE2*> re_{nullptr};
};

}  // namespace scourwell
