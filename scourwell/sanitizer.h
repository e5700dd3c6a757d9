// The sanitiser for HTML that arrives in pieces: what Policy::SanitizeBytes gives for a whole
// text, without the text ever being held whole. The page function feeds it the pieces that
// tarnwick::RunInPieces hands over.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "hugepage/buffer.h"
#include "scourwell/policy.h"

namespace scourwell {

class pass;

// The sanitising pass over HTML that arrives in pieces: feeding the pieces of a text in order
// and then finishing gives exactly p.SanitizeBytes(text), however the text was cut, without the
// text ever being held whole.
//
// A piece is tokenized behind what is held back from the pieces before it, the renderer's plain
// markup by the quick reading (htmltok/quick.h), whose text, mostly escaped already as the pass
// escapes it, is copied as it is; SanitizeBytes reads every token with the full tokenizer and
// gives the same bytes. Every token that ends before the end of those bytes goes to the pass,
// since more bytes cannot change it. The rest is held back: the token that reaches the end (a text
// run, tag or comment may go on in the next piece), and a start tag whose raw text reaches it too,
// since a tokenizer started after that tag would read the raw text as markup. A token that never
// ends (an unclosed comment early on keeps everything after it in one token) is read again only
// once what is held back has doubled since the last try, so the work stays linear in the text.
//
// Nothing is read before `firstRead` bytes have come: a shorter text is sanitised whole when
// the sanitiser finishes, exactly as SanitizeBytes does, so it costs only its copy.
//
// Errors: Feed and Finish may throw std::bad_alloc, and nothing else; after a throw the
// sanitiser may only be destroyed. It fails closed as SanitizeBytes does: a tokenizer failure
// other than the end of the text makes Finish give an empty result.
class Sanitizer {
 public:
  static constexpr std::size_t kFirstRead = 32 * 1024;

  // `sizeHint` is what the output is expected to grow to; room beyond it is made as needed.
  Sanitizer(const Policy& p, std::size_t sizeHint, std::size_t firstRead = kFirstRead);
  // The output's buffer takes its memory from `memory` rather than the heap; `memory` is used
  // until the buffer FinishBuffer gives is gone.
  Sanitizer(const Policy& p, std::size_t sizeHint, hugepage::Memory& memory,
            std::size_t firstRead = kFirstRead);
  // The policy is used until Finish: it may not be a temporary.
  Sanitizer(Policy&&, std::size_t, std::size_t = kFirstRead) = delete;
  Sanitizer(Policy&&, std::size_t, hugepage::Memory&, std::size_t = kFirstRead) = delete;
  ~Sanitizer();
  Sanitizer(const Sanitizer&) = delete;
  Sanitizer& operator=(const Sanitizer&) = delete;

  void Feed(std::string_view html);
  // The sanitised text of all that was fed. The sanitiser is spent after it.
  std::string Finish();
  // The same in the output's own buffer, without a copy: the room past the text is still
  // there, for a caller to add to it or trim it.
  hugepage::Buffer FinishBuffer();
  // Feed(last), then FinishBuffer(): where nothing was fed before, `last` is read where it is,
  // without the copy that Feed keeps of bytes it cannot read yet.
  hugepage::Buffer FinishBuffer(std::string_view last);

 private:
  // The sanitised text of `html`, the whole HTML, in one pass.
  hugepage::Buffer whole(std::string_view html);
  // Hands the pass the tokens of `html` that no further byte can change; gives the offset where
  // the first token that could change starts.
  std::size_t settle(std::string_view html);

  const Policy& policy_;
  hugepage::Memory& memory_;
  std::size_t sizeHint_;
  std::unique_ptr<pass> pass_;  // made at the first read
  hugepage::Buffer held_;       // the bytes fed and not yet gone to the pass, from memory_
  std::size_t settled_ = 0;     // how many bytes have gone to the pass
  std::size_t retryAt_;         // the size held_ must reach before it is read (again)
};

}  // namespace scourwell
