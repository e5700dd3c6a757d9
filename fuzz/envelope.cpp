// The request envelope decoder: any bytes give a record, and an error message is a short line of
// printable ASCII, so that whatever the input held cannot reach the log through it.
#include "bytewise/ascii.h"
#include "fuzz/target.h"
#include "types/types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const types::Unmarshaled r = types::UnmarshalRequest(fuzz::bytes(data, size));
  if (r.req == nullptr) fuzz::fail("no record");
  if (!r.err) return 0;
  constexpr std::size_t kLongestMessage = 200;
  if (r.err->size() > kLongestMessage) fuzz::fail("a long error message", *r.err);
  for (char c : *r.err) {
    if (!bytewise::IsPrint(c)) fuzz::fail("an error message with a byte outside printable ASCII");
  }
  return 0;
}
