// Lazy compilation and dispatch of value patterns, and the searches of the ASCII matchers.
#include "scourwell/pattern.h"

#include <re2/re2.h>

#include "bytewise/ascii.h"

namespace scourwell {

namespace {

// OR-ing every byte lets the compiler vectorise the scan of megabyte values: sanitising a
// megabyte of Markdown that is all link titles takes 20.7 million instructions so, 23.2 million
// with std::all_of, which stops at the first byte above 0x7F (callgrind).
bool isASCII(std::string_view s) {
  unsigned char acc = 0;
  for (char c : s)
    acc |= static_cast<unsigned char>(c);
  return acc < 0x80;
}

}  // namespace

const re2::RE2& Pattern::Compiled() const {
  std::call_once(once_,
                 [this] { re_ = new re2::RE2(re2::StringPiece(source_.data(), source_.size())); });
  return *re_;
}

bool Pattern::MatchRE2(std::string_view value) const {
  return re2::RE2::PartialMatch(re2::StringPiece(value.data(), value.size()), Compiled());
}

bool Pattern::Match(std::string_view value) const {
  if (ascii_ != nullptr && isASCII(value)) return ascii_(value);
  return MatchRE2(value);
}

namespace ascii {

bool equalFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (bytewise::ToLower(a[i]) != bytewise::ToLower(b[i])) return false;
  }
  return true;
}

bool isOneOfFold(std::string_view s, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (equalFold(s, w)) return true;
  }
  return false;
}

bool containsFold(std::string_view s, std::string_view word) {
  if (word.size() > s.size()) return false;
  for (std::size_t i = 0; i + word.size() <= s.size(); ++i) {
    if (equalFold(s.substr(i, word.size()), word)) return true;
  }
  return false;
}

}  // namespace ascii

}  // namespace scourwell
