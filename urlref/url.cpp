// Parsing a URL reference into its parts, and writing the parts back in normal form.
#include "urlref/url.h"

#include <algorithm>

#include "bytewise/ascii.h"
#include "urlref/host.h"
#include "urlref/percent.h"

namespace urlref {

namespace {

using bytewise::IsAlpha;

constexpr auto npos = std::string_view::npos;

bool isSchemeTail(char c) {
  return bytewise::IsDigit(c) || c == '+' || c == '-' || c == '.';
}

enum class SchemeResult { None, Found, Invalid };

// A scheme is letters, digits, "+", "-" and "." starting with a letter and ended by ":". Any
// other byte before the first ":" means there is no scheme; a leading ":" makes the text invalid.
SchemeResult splitScheme(std::string_view& rest, std::string& scheme) {
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (IsAlpha(c)) continue;
    if (isSchemeTail(c)) {
      if (i == 0) return SchemeResult::None;
      continue;
    }
    if (c != ':') return SchemeResult::None;
    if (i == 0) return SchemeResult::Invalid;
    for (char s : rest.substr(0, i))
      scheme.push_back(bytewise::ToLower(s));
    rest.remove_prefix(i + 1);
    return SchemeResult::Found;
  }
  return SchemeResult::None;
}

// The query follows the first "?". A lone trailing "?" marks an empty query that must survive.
void splitQuery(std::string_view& rest, URL& u) {
  std::size_t q = rest.find('?');
  if (q == npos) return;
  if (q + 1 == rest.size()) {
    u.ForceQuery = true;
  } else {
    u.RawQuery = std::string(rest.substr(q + 1));
  }
  rest = rest.substr(0, q);
}

bool parseUserInfo(std::string_view info, URL& u) {
  for (char c : info) {
    if (c != '%' && !InClass(static_cast<unsigned char>(c), kUserInfoIn)) return false;
  }
  std::size_t colon = info.find(':');
  auto user = Unescape(info.substr(0, colon));
  if (!user) return false;
  u.User = std::move(*user);
  u.HasUser = true;
  if (colon == npos) return true;
  auto password = Unescape(info.substr(colon + 1));
  if (!password) return false;
  u.Password = std::move(*password);
  u.HasPassword = true;
  return true;
}

// User information runs up to the last "@", so an earlier "@" belongs to it.
bool parseAuthority(std::string_view authority, URL& u) {
  std::size_t at = authority.rfind('@');
  auto host = ParseHost(at == npos ? authority : authority.substr(at + 1));
  if (!host) return false;
  u.Host = std::move(*host);
  return at == npos || parseUserInfo(authority.substr(0, at), u);
}

bool parsePath(std::string_view raw, URL& u) {
  auto path = Unescape(raw);
  if (!path) return false;
  u.Path = std::move(*path);
  if (Escape(u.Path, kPathOut) != raw) u.RawPath = std::string(raw);
  return true;
}

// Whether `raw` may stand for `path` in the normal form: only path bytes and valid escapes,
// and it decodes to exactly `path`.
bool keepsAsWritten(std::string_view raw, std::string_view path) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%') {
      if (!ValidEscapeAt(raw, i)) return false;
      i += 2;
    } else if (!InClass(static_cast<unsigned char>(raw[i]), kPathAsWritten)) {
      return false;
    }
  }
  auto decoded = Unescape(raw);
  return decoded && *decoded == path;
}

std::string escapedPath(const URL& u) {
  if (!u.RawPath.empty() && keepsAsWritten(u.RawPath, u.Path)) return u.RawPath;
  return Escape(u.Path, kPathOut);
}

}  // namespace

std::string_view RelativeReferenceGuard(std::string_view ref, Reader reader) {
  const auto firstSegmentEnd =
      std::find_if(ref.begin(), ref.end(), [](char c) { return c == '/' || c == '?' || c == '#'; });
  if (std::find(ref.begin(), firstSegmentEnd, ':') != firstSegmentEnd) return "./";
  if (ref.starts_with("//") && (reader == Reader::Browser || !ref.starts_with("///"))) return "/.";
  return "";
}

std::optional<URL> Parse(std::string_view s) {
  URL u;
  std::string_view rest = s;
  if (std::size_t hash = rest.find('#'); hash != npos) {
    auto fragment = Unescape(rest.substr(hash + 1));
    if (!fragment) return std::nullopt;
    u.Fragment = std::move(*fragment);
    rest = rest.substr(0, hash);
  }
  if (splitScheme(rest, u.Scheme) == SchemeResult::Invalid) return std::nullopt;
  splitQuery(rest, u);

  bool hasScheme = !u.Scheme.empty();
  if (hasScheme && (rest.empty() || rest[0] != '/')) {
    u.Opaque = std::string(rest);
    return u;
  }
  // Without a scheme, "a:b" would read as one on a second look.
  if (!hasScheme && rest.substr(0, rest.find('/')).find(':') != npos) return std::nullopt;

  if (rest.substr(0, 2) == "//" && (hasScheme || rest.substr(0, 3) != "///")) {
    std::size_t slash = rest.find('/', 2);
    std::string_view authority = rest.substr(2, slash == npos ? npos : slash - 2);
    if (!parseAuthority(authority, u)) return std::nullopt;
    rest = slash == npos ? std::string_view() : rest.substr(slash);
  }
  if (!parsePath(rest, u)) return std::nullopt;
  return u;
}

std::string URL::String() const {
  std::string out;
  if (!Scheme.empty()) {
    out.append(Scheme);
    out.push_back(':');
  }
  if (!Opaque.empty()) {
    out.append(Opaque);
  } else {
    bool authority = !Scheme.empty() || !Host.empty() || HasUser;
    if (authority) {
      out.append("//");
      if (HasUser) {
        AppendEscaped(out, User, kUserInfoOut);
        if (HasPassword) {
          out.push_back(':');
          AppendEscaped(out, Password, kUserInfoOut);
        }
        out.push_back('@');
      }
      AppendEscaped(out, Host, kHostOut);
    }
    std::string path = escapedPath(*this);
    if (authority) {
      if (!path.empty() && path[0] != '/') out.push_back('/');
    } else {
      out.append(RelativeReferenceGuard(path, Reader::Parse));
    }
    out.append(path);
  }
  if (ForceQuery || !RawQuery.empty()) {
    out.push_back('?');
    out.append(RawQuery);
  }
  if (!Fragment.empty()) {
    out.push_back('#');
    AppendEscaped(out, Fragment, kFragmentOut);
  }
  return out;
}

}  // namespace urlref
