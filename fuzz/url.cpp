// The URL parser: the normal form String writes parses again and is its own normal form, since
// the sanitiser writes it into attributes that others parse after us.
#include <string>

#include "fuzz/target.h"
#include "urlref/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<urlref::URL> u = urlref::Parse(fuzz::bytes(data, size));
  if (!u) return 0;
  const std::string normal = u->String();
  const std::optional<urlref::URL> again = urlref::Parse(normal);
  if (!again) fuzz::fail("the normal form does not parse", normal);
  if (again->Scheme != u->Scheme) fuzz::fail("the normal form changes the scheme", normal);
  if (again->String() != normal) fuzz::fail("the normal form is not stable", normal);
  return 0;
}
