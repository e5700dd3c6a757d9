// Asks the engine's recorded inline scans the questions a parse asks, in the order it asks them,
// and compares every answer with the plain scan of plain_scans.h. The scanner moves forward
// through a paragraph; at the bytes where a handler runs, the handler's text starts at that byte
// or up to three bytes later and ends at the paragraph's end or anywhere before it, and between
// two handlers the records may drop what lies behind the scanner. Shared by the unit tests and the
// fuzz target.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "tarnwick/parser.h"
#include "tarnwick/scans.h"
#include "tests/tarnwick/plain_scans.h"

namespace tarnwick::probe {

// A parser holding a few definitions, for the lookups.
inline std::unique_ptr<Markdown> parserWithDefinitions() {
  std::unique_ptr<Markdown> p = New({WithNoExtensions()});
  for (std::string_view line : {"[x]: /e\n", "[X]: /d 'T'\n", "[a b]: /s\n", "[\xc3\xa4]: /u\n",
                                "[ab]: /ab\n", "[x\xc3\x84]: /xa\n"})
    isReference(*p, line, 4);
  return p;
}

// What went wrong, for a failure message.
inline std::string differs(const char* what, std::size_t at, std::size_t got, std::size_t want) {
  return std::string(what) + " at " + std::to_string(at) + ": " + std::to_string(got) +
         ", plainly " + std::to_string(want);
}

// Asks the scans of text d (which starts at a in para) the question `q` at i, and describes the
// difference from the plain answer; empty when they agree. `pick(lo, hi)` draws a number in
// [lo, hi]. Every question has its case, with no default: a question the scans learn does not
// compile here until it has its plain scan.
template <class Pick>
std::string askOne(Markdown& p, std::string_view para, std::size_t scanner, std::size_t a,
                   std::string_view d, const detail::Scans& scans, detail::ScanQuestion q,
                   std::size_t i, Pick& pick) {
  using detail::ScanQuestion;
  auto before = [&](std::size_t x) { return a + x > 0 ? para[a + x - 1] : '\0'; };
  auto check = [](const char* what, std::size_t at, std::size_t got, std::size_t want) {
    return got == want ? std::string() : differs(what, at, got, want);
  };
  // Emphasis is asked with every delimiter that has records of its own.
  const char delimiter =
      detail::kEmphasisDelimiters[pick(0, detail::kEmphasisDelimiters.size() - 1)];
  switch (q) {
    case ScanQuestion::find: {
      const char b = "]>\n`)"[pick(0, 4)];
      return check("find", i, scans.find(i, b), plain::find(d, i, b));
    }
    case ScanQuestion::spaceEnd:
      return check("spaceEnd", i, scans.spaceEnd(i), plain::spaceEnd(d, i));
    case ScanQuestion::spaceStart: {
      const std::size_t lo = pick(0, i);
      return check("spaceStart", i, scans.spaceStart(i, lo), plain::spaceStart(d, i, lo));
    }
    case ScanQuestion::spaceRunEnd:  // asked at spaces only
      if (i >= d.size() || d[i] != ' ') return {};
      return check("spaceRunEnd", i, scans.spaceRunEnd(i), plain::spaceRunEnd(d, i));
    case ScanQuestion::destinationStop:
      return check("destinationStop", i, scans.destinationStop(i), plain::destinationStop(d, i));
    case ScanQuestion::titleStop:
      return check("titleStop", i, scans.titleStop(i), plain::titleStop(d, i));
    case ScanQuestion::angleStop:
      return check("angleStop", i, scans.angleStop(i), plain::angleStop(d, i));
    case ScanQuestion::commentEnd:  // asked from a comment's fifth byte on
      if (i < 2) return {};
      return check("commentEnd", i, scans.commentEnd(i), plain::commentEnd(d, i));
    case ScanQuestion::linkTextEnd:
      return check("linkTextEnd", 0, scans.linkTextEnd(), plain::linkTextEnd(d));
    case ScanQuestion::backtickCloser: {  // asked by a code span, at the run of backticks the
                                          // scanner is at
      if (a != scanner || d[0] != '`') return {};
      const std::size_t nb = scans.backtickRun();
      if (nb != plain::backtickRun(d)) return differs("backtickRun", 0, nb, plain::backtickRun(d));
      return check("backtickCloser", nb, scans.backtickCloser(nb), plain::backtickCloser(d, nb));
    }
    case ScanQuestion::emphasisCloser: {  // searches start after a delimiter, never after a
                                          // backslash
      const char c = delimiter;
      if (before(i) == '\\') return {};
      return check("emphasisCloser", i, scans.emphasisCloser(i, c), plain::emphasisCloser(d, i, c));
    }
    case ScanQuestion::doubleCloser: {
      const char c = delimiter;
      if (before(0) == '\\') return {};
      return check("doubleCloser", 0, scans.doubleCloser(c), plain::doubleCloser(d, c));
    }
    case ScanQuestion::lookup: {
      // A lookup's text starts after a bracket and ends at one (or at a text end, which is a
      // delimiter), so never inside a multi-byte character.
      const std::size_t e = pick(i, d.size());
      auto ascii = [&](std::size_t x) {
        return a + x >= para.size() || static_cast<unsigned char>(para[a + x]) < 0x80;
      };
      if (i == 0 || !ascii(i - 1) || !ascii(e)) return {};
      if (scans.lookupText(i, e) != getRef(p, plain::linkTextKey(d, i, e)))
        return "lookupText from " + std::to_string(i) + " to " + std::to_string(e);
      if (scans.lookupLabel(i, e) != getRef(p, d.substr(i, e - i)))
        return "lookupLabel from " + std::to_string(i) + " to " + std::to_string(e);
      return {};
    }
  }
  return {};
}

// Walks a scanner through para and asks questions as handlers would, drawing the bytes where
// handlers run, their texts and the questions with `pick`. The first difference from the plain
// scans, described; empty when there is none. With `wide` the paragraph is recorded with the
// 64-bit positions that only paragraphs of 4 GiB or more get otherwise.
template <class Pick>
std::string mismatch(std::string_view para, Pick pick, bool wide) {
  if (para.empty()) return {};
  std::unique_ptr<Markdown> p = parserWithDefinitions();
  const detail::RememberedParagraph remembered(*p, para, wide);
  // Handlers run at nesting 1, where the scans release the records every few bytes here.
  InlineScanMemory& memory = *p->inlineScans;
  memory.releaseStep = pick(1, 64);
  memory.releaseMinimum = 1;
  memory.releaseAt = 0;
  p->nesting = 1;
  for (std::size_t s = 0; s < para.size(); ++s) {
    if (pick(0, 4) > 1) continue;  // no handler at this byte
    // Between handlers the top-level scan releases what the records hold about the bytes behind
    // it; here it does so whenever half of a record lies behind.
    if (pick(0, 2) == 0) memory.release(s, 1);
    const std::size_t a = std::min(s + pick(0, 3), para.size() - 1);
    const std::size_t e = pick(0, 1) == 0 ? para.size() : pick(a + 1, para.size());
    const std::string_view d = para.substr(a, e - a);
    const detail::Scans scans(*p, d);
    for (int k = 0; k < 3; ++k) {
      const auto q = static_cast<detail::ScanQuestion>(pick(0, detail::kScanQuestions - 1));
      const std::size_t i = pick(0, d.size());
      if (std::string m = askOne(*p, para, s, a, d, scans, q, i, pick); !m.empty())
        return m + " of the text from " + std::to_string(a) + " to " + std::to_string(e);
    }
  }
  return {};
}

}  // namespace tarnwick::probe
