// URL references (RFC 3986): parsing into parts and recomposing into one normal form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace urlref {

struct URL {
  std::string Scheme;    // lower-cased; empty when the reference has none
  std::string Opaque;    // the rest after "scheme:" when it does not start with "/"
  std::string User;      // user information, percent-decoded
  bool HasUser = false;  // an "@" stood in the authority
  std::string Host;      // host and optional port, percent-decoded
  std::string Path;      // percent-decoded
  std::string RawPath;   // the path as written, kept when it is already in normal form
  std::string RawQuery;  // carried over as written
  bool ForceQuery = false;  // a trailing "?" with an empty query
  std::string Fragment;     // percent-decoded

  // The normal form.
  std::string String() const;
};

// Parses `s` as a URL reference; nullopt when it is not one.
std::optional<URL> Parse(std::string_view s);

}  // namespace urlref
