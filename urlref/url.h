// URL references (RFC 3986): parsing into parts and recomposing into one normal form.
//
// Parse splits a reference into its parts and decodes the ones that are decoded; String writes
// them back in the normal form:
//   [scheme ":"] (opaque | ["//" [user [":" password] "@"] host] path) ["?" query] ["#" fragment]
// Scheme is lower-cased; the opaque part and the query are carried over byte for byte; host,
// user information and fragment are percent-encoded afresh with their own byte sets (see
// percent.h); the path is kept as written while that is a clean encoding of it, and encoded
// afresh otherwise. Percent-encoding always uses upper-case hexadecimal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace urlref {

struct URL {
  std::string Scheme;    // lower-cased; empty when the reference has none (a relative one)
  std::string Opaque;    // the rest after "scheme:" when it does not start with "/", as written
  std::string User;      // user name (user information up to its first ":"), percent-decoded
  bool HasUser = false;  // an "@" stood in the authority; String writes user information only then
  std::string Password;  // user information after its first ":", percent-decoded
  bool HasPassword = false;  // the user information held a ":"
  std::string Host;          // host and optional ":port", percent-decoded
  std::string Path;          // percent-decoded
  // The path as written, set by Parse only when it differs from the fresh encoding of Path.
  // String writes it in place of that encoding while it holds only path bytes and valid escapes
  // and decodes to Path, so a caller that changes Path need not clear it.
  std::string RawPath;
  std::string RawQuery;     // carried over as written, odd bytes and bad escapes included
  bool ForceQuery = false;  // a trailing "?" with an empty query
  std::string Fragment;     // percent-decoded

  // The normal form. Two safeguards keep it meaning what the parts mean when nothing comes
  // before the path (no scheme, no authority): a path whose first segment holds ":" is written
  // after "./" so that the segment is not read as a scheme, and a path starting with "//" (but
  // not "///") is written after "/." so that it is not read as an authority.
  std::string String() const;
};

// Parses `s` as a URL reference; nullopt when it is not one. It fails for: a text starting with
// ":"; a relative reference whose first path segment holds ":"; an invalid percent escape in
// the path, user information or fragment; user information holding bytes other than letters,
// digits, - _ . ~, sub-delimiters, ":", "@" and escapes; and a host that ParseHost (host.h)
// rejects. Every other text parses, including the empty one; spaces and control bytes are not
// rejected here (callers that must refuse them check first).
std::optional<URL> Parse(std::string_view s);

}  // namespace urlref
