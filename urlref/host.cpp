// Host checks. A host may percent-encode only bytes from 0x80 up, and "%" itself as "%25": no
// host needs an escaped ASCII byte, and decoding one could put a delimiter such as "/" or "@"
// into the decoded host that a later reader would split on.
#include "urlref/host.h"

#include "bytewise/ascii.h"
#include "urlref/percent.h"

namespace urlref {

namespace {

using bytewise::HexValue;
using bytewise::IsDigit;
using bytewise::IsHexDigit;

// ":" and digits, or nothing.
bool isValidOptionalPort(std::string_view s) {
  if (s.empty()) return true;
  if (s[0] != ':') return false;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
  }
  return true;
}

// Appends `s` decoded to `out`. Raw ASCII bytes must satisfy `allowed`; escapes must stand for
// a byte from 0x80 up, or be "%25".
template <typename Pred>
bool appendHostBytes(std::string& out, std::string_view s, Pred allowed) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b == '%') {
      if (!ValidEscapeAt(s, i)) return false;
      int v = HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]);
      if (v < 0x80 && v != '%') return false;
      out.push_back(static_cast<char>(v));
      i += 2;
    } else if (b < 0x80 && !allowed(b)) {
      return false;
    } else {
      out.push_back(s[i]);
    }
  }
  return true;
}

bool isRegNameByte(unsigned char b) {
  return InClass(b, kHostOut) && b != ':' && b != '[' && b != ']';
}

bool isUnreservedByte(unsigned char b) {
  return InClass(b, kUnreserved);
}

// "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
bool isIPvFuture(std::string_view s) {
  if (s.empty() || (s[0] != 'v' && s[0] != 'V')) return false;
  std::size_t i = 1;
  while (i < s.size() && IsHexDigit(s[i]))
    ++i;
  if (i == 1 || i >= s.size() || s[i] != '.') return false;
  if (++i == s.size()) return false;
  for (; i < s.size(); ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (!InClass(b, kUnreserved) && !InClass(b, kSubDelim) && b != ':') return false;
  }
  return true;
}

// The inside of "[...]", decoded into `out`.
bool appendIPLiteral(std::string& out, std::string_view lit) {
  if (isIPvFuture(lit)) {
    out.append(lit);
    return true;
  }
  std::size_t zone = lit.find("%25");
  if (!IsIPv6Address(lit.substr(0, zone))) return false;
  out.append(lit.substr(0, zone));
  if (zone == std::string_view::npos) return true;
  std::string_view id = lit.substr(zone + 3);
  out.push_back('%');
  return !id.empty() && appendHostBytes(out, id, isUnreservedByte);
}

// One piece of 1 to 4 hex digits starting at s[i]; returns its end or npos.
std::size_t h16End(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && j - i < 4 && IsHexDigit(s[j]))
    ++j;
  return j == i ? std::string_view::npos : j;
}

}  // namespace

bool IsIPv4Address(std::string_view s) {
  int octets = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t j = i;
    while (j < s.size() && IsDigit(s[j]) && j - i < 3)
      ++j;
    std::size_t len = j - i;
    if (len == 0 || (len > 1 && s[i] == '0')) return false;
    int v = 0;
    for (std::size_t k = i; k < j; ++k)
      v = v * 10 + (s[k] - '0');
    if (v > 255) return false;
    ++octets;
    if (j == s.size()) return octets == 4;
    if (s[j] != '.' || octets == 4) return false;
    i = j + 1;
  }
}

bool IsIPv6Address(std::string_view s) {
  int pieces = 0;
  bool compressed = false;
  std::size_t i = 0;
  if (s.substr(0, 2) == "::") {
    compressed = true;
    i = 2;
  }
  while (i < s.size()) {
    std::size_t end = h16End(s, i);
    if (end == std::string_view::npos) return false;
    if (end < s.size() && s[end] == '.') {
      // A dotted IPv4 address may only stand for the last two pieces.
      if (!IsIPv4Address(s.substr(i))) return false;
      pieces += 2;
      break;
    }
    ++pieces;
    i = end;
    if (i == s.size()) break;
    if (s[i] != ':' || ++i == s.size()) return false;
    if (s[i] == ':') {
      if (compressed) return false;
      compressed = true;
      ++i;
    }
  }
  return compressed ? pieces <= 7 : pieces == 8;
}

std::optional<std::string> ParseHost(std::string_view host) {
  std::string out;
  if (!host.empty() && host[0] == '[') {
    std::size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view port = host.substr(close + 1);
    if (!isValidOptionalPort(port)) return std::nullopt;
    out.push_back('[');
    if (!appendIPLiteral(out, host.substr(1, close - 1))) return std::nullopt;
    out.push_back(']');
    out.append(port);
    return out;
  }
  std::size_t colon = host.find(':');
  std::string_view port = colon == std::string_view::npos ? "" : host.substr(colon);
  if (!isValidOptionalPort(port)) return std::nullopt;
  if (!appendHostBytes(out, host.substr(0, colon), isRegNameByte)) return std::nullopt;
  out.append(port);
  return out;
}

}  // namespace urlref
