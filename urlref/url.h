// URL references (RFC 3986): parsing into parts and recomposing into one normal form.
//
// Parse splits a reference into its parts and decodes the ones that are decoded; String writes
// them back in the normal form:
//   [scheme ":"] (opaque | ["//" [user [":" password] "@"] host] path) ["?" query] ["#" fragment]
// Scheme is lower-cased; the opaque part and the query are carried over byte for byte; host,
// user information, path and fragment are percent-encoded afresh, each writing only its own
// bytes as they are (every other byte as "%" and two upper-case hex digits):
//   host              letters, digits, - _ . ~ ! $ & ' ( ) * + , ; = : [ ] < > "
//   user information  letters, digits, - _ . ~ $ & + , ; =
//   path              letters, digits, - _ . ~ $ & + , / : ; = @
//   fragment          letters, digits, - _ . ~ $ & + , / : ; = ? @
// except that the path is kept as written while that is a clean encoding of it: only letters,
// digits, - _ . ~ ! $ & ' ( ) * + , ; = : @ [ ] / and valid escapes.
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

  // The normal form. When nothing comes before the path (no scheme, no authority), the path
  // goes after RelativeReferenceGuard's prefix for Parse, so that Parse reads the form back as
  // the same path.
  std::string String() const;
};

// Who reads a relative reference (one with no scheme and no authority) back.
enum class Reader {
  // Parse: a reference that starts with "///" has no authority, only a path.
  Parse,
  // A browser resolving the reference against an http or https page: it skips every "/" after
  // a leading "//" and reads what follows as the host, so that "///x" names the host x.
  Browser,
};

// The prefix that keeps the relative reference `ref` read by `reader` as the path it is: "./"
// when its first segment holds ":", which would read as a scheme ("javascript%3A..." decodes
// to "javascript:..."); "/." when it starts with "//", which would start an authority (for
// Parse not when it starts with "///"); else nothing. A dot segment in front changes nothing
// of what the reference means (RFC 3986, section 4.2).
std::string_view RelativeReferenceGuard(std::string_view ref, Reader reader);

// Parses `s` as a URL reference; nullopt when it is not one. It fails for: a text starting with
// ":"; a relative reference whose first path segment holds ":"; an invalid percent escape in
// the path, user information or fragment; user information holding bytes other than letters,
// digits, - _ . ~, sub-delimiters, ":", "@" and escapes; and an invalid host. A valid host is
// a bracketed literal opening it, holding an IPv6 address (optionally with a zone introduced by
// "%25") or an "IPvFuture" literal, or else a registered name: ASCII bytes of the host set above
// other than ":", "[" and "]", bytes from 0x80 up, and escapes of bytes from 0x80 up or "%25";
// either may be followed by ":" and a port of decimal digits (possibly none). Every other text
// parses, including the empty one; spaces and control bytes are not rejected here (callers that
// must refuse them check first).
std::optional<URL> Parse(std::string_view s);

}  // namespace urlref
