// The host and port of an authority: registered names, bracketed IP literals and ports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace urlref {

// Checks `host` (the authority after any user information) and returns it percent-decoded,
// port included; nullopt when it is not a valid host with an optional port.
//
// A bracketed literal "[...]" must open the host and holds an IPv6 address (optionally with a
// zone introduced by "%25") or an "IPvFuture" literal ("v", hex digits, ".", then unreserved
// bytes, sub-delimiters or ":"). Any other host is a registered name: ASCII bytes from the host
// output set other than ":", "[" and "]", bytes from 0x80 up, and escapes of bytes from 0x80 up
// or "%25". Either form may be followed by ":" and a port of decimal digits (possibly none);
// the port starts at the first ":" outside brackets.
std::optional<std::string> ParseHost(std::string_view host);

// RFC 3986 address grammars, exposed for the tests.
bool IsIPv4Address(std::string_view s);
bool IsIPv6Address(std::string_view s);

}  // namespace urlref
