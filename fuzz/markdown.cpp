// The Markdown engine alone, in the configuration pagewright uses. Beyond not crashing: Run,
// which writes each paragraph's inline nodes as soon as they are made and reuses their memory,
// must write exactly what a walk of the whole finished tree writes; and the inline scans, asked
// about the input as one paragraph the way a parse asks, must answer as the plain scans do.
#include <cstdint>
#include <string>

#include "fuzz/target.h"
#include "tarnwick/document.h"
#include "tarnwick/html.h"
#include "tarnwick/parser.h"
#include "tests/tarnwick/scan_probe.h"

namespace {

std::string renderWholeTree(std::string_view md) {
  auto r = tarnwick::NewHTMLRenderer({});
  return tarnwick::Render(
      tarnwick::Parse(std::string(md), {tarnwick::WithNoExtensions(), tarnwick::WithRenderer(r)}),
      *r);
}

// The plain scans cost the square of the length; beyond this the probe would slow every run.
constexpr std::size_t kLongestProbe = 1024;

// Numbers for the probe, drawn from a generator seeded by the input, so that a run repeats.
class Picker {
 public:
  explicit Picker(std::string_view seed) {
    for (char c : seed)
      state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  }
  std::size_t operator()(std::size_t lo, std::size_t hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return lo + static_cast<std::size_t>(state_ % (hi - lo + 1));
  }

 private:
  std::uint64_t state_ = 0xCBF29CE484222325ull;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view md = fuzz::bytes(data, size);
  const std::string streamed = tarnwick::Run(
      md, {tarnwick::WithNoExtensions(), tarnwick::WithRenderer(tarnwick::NewHTMLRenderer({}))});
  if (streamed != renderWholeTree(md)) fuzz::fail("Run differs from the whole-tree walk");
  // Half the inputs are recorded with the 64-bit positions of paragraphs of 4 GiB or more.
  const std::string_view para = md.substr(0, kLongestProbe);
  Picker pick(para);
  const bool wide = pick(0, 1) == 1;
  if (const std::string m = tarnwick::probe::mismatch(para, pick, wide); !m.empty())
    fuzz::fail("a recorded scan differs from the plain one", m);
  return 0;
}
