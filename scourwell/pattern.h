// A value pattern of the sanitiser's attribute rules. RE2 is the engine of record: a pattern
// accepts a value when its RE2 form matches somewhere in it (a search; anchors are the
// pattern's own). Compiling costs far more than a sanitising run needs: the twenty patterns of
// UGCPolicy take 27.5 million instructions to compile (callgrind) and about 5.5 ms (5.4 to
// 6.9 ms over eight fresh processes), where a whole request on a document of median size
// (7 KB) takes 0.83 million instructions and about 1.8 ms, start-up included (hyperfine, on a
// busy machine). So a pattern is compiled on its first use, once per process, and the patterns
// that ordinary documents meet carry a hand-written matcher that answers for ASCII-only values
// without RE2 at all. Such a matcher must give RE2's answer on every ASCII value; a
// differential test holds it to that.
#pragma once

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <string_view>

namespace re2 {
class RE2;
}

namespace scourwell {

class Pattern {
 public:
  // Decides a value made only of ASCII bytes exactly as the RE2 source would.
  using asciiMatcher = bool (*)(std::string_view value);

  // `source` must outlive the pattern (the package's patterns use string literals). Nothing is
  // compiled here, so a pattern can be a constant-initialised global.
  constexpr explicit Pattern(std::string_view source, asciiMatcher ascii = nullptr)
      : source_(source), ascii_(ascii) {}
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // True when the pattern matches somewhere in `value`. ASCII-only values go to the
  // hand-written matcher when there is one; everything else (any byte above 0x7F, including
  // invalid UTF-8) goes to RE2.
  bool Match(std::string_view value) const;

  // The answer of RE2 alone.
  bool MatchRE2(std::string_view value) const;

  std::string_view Source() const { return source_; }
  bool HasASCIIMatcher() const { return ascii_ != nullptr; }

  // The compiled form; the first call compiles it. Safe to call from several threads.
  const re2::RE2& Compiled() const;

  // Whether a value has needed RE2 yet.
  bool IsCompiled() const { return re_.load(std::memory_order_acquire) != nullptr; }

 private:
  std::string_view source_;
  asciiMatcher ascii_;
  mutable std::once_flag once_;
  // Compiled once and kept until the process ends. Never freed: patterns live for the whole
  // run, and a destructor would make each pattern a static constructor's work (registering it
  // to run at exit) in every process, which most requests never need.
  mutable std::atomic<re2::RE2*> re_{nullptr};
};

// Small searches for the ASCII matchers. On ASCII, RE2's classes are those of bytewise/ascii.h:
// \p{L} is IsAlpha, \p{N} IsDigit, \s IsHtmlSpace (tab, line feed, form feed, carriage return
// and space); "(?i)" folds A-Z onto a-z and nothing else within ASCII.
namespace ascii {

// True when the whole of `s` is made of bytes that satisfy `pred`.
template <class Pred>
constexpr bool allOf(std::string_view s, Pred pred) {
  for (char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

// `a` and `b` equal when A-Z are taken as a-z.
bool equalFold(std::string_view a, std::string_view b);

// `s` equals one of `words` when A-Z are taken as a-z.
bool isOneOfFold(std::string_view s, std::initializer_list<std::string_view> words);

// `word` occurs in `s` when A-Z are taken as a-z.
bool containsFold(std::string_view s, std::string_view word);

}  // namespace ascii

}  // namespace scourwell
