// The inline and block scans written the plain way, walking the bytes of the text each time they
// are asked: the oracle the engine's recorded scans are compared against. Each function answers
// the question of the `Scans` member (or block-side search) of the same name, on the text alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tarnwick/markdown.h"

namespace tarnwick::plain {

inline bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline std::size_t find(std::string_view d, std::size_t i, char b) {
  if (i >= d.size()) return d.size();
  const std::size_t q = d.find(b, i);
  return q == std::string_view::npos ? d.size() : q;
}

inline std::size_t spaceEnd(std::string_view d, std::size_t i) {
  if (i >= d.size()) return d.size();
  while (i < d.size() && isSpace(d[i]))
    ++i;
  return i;
}

inline std::size_t spaceStart(std::string_view d, std::size_t e, std::size_t lo) {
  while (e > lo && isSpace(d[e - 1]))
    --e;
  return e;
}

inline std::size_t spaceRunEnd(std::string_view d, std::size_t i) {
  while (i < d.size() && d[i] == ' ')
    ++i;
  return i;
}

template <class IsStop>
std::size_t skipScan(std::string_view d, std::size_t i, IsStop stop) {
  while (i < d.size()) {
    if (d[i] == '\\') {
      i += 2;
    } else if (stop(d[i])) {
      return i;
    } else {
      ++i;
    }
  }
  return d.size();
}

inline std::size_t destinationStop(std::string_view d, std::size_t i) {
  return skipScan(d, i, [](char c) { return c == ')' || c == '\'' || c == '"'; });
}
inline std::size_t titleStop(std::string_view d, std::size_t i) {
  return skipScan(d, i, [](char c) { return c == ')'; });
}
inline std::size_t angleStop(std::string_view d, std::size_t i) {
  return skipScan(d, i, [](char c) { return c == '>' || c == '\'' || c == '"' || isSpace(c); });
}

inline std::size_t commentEnd(std::string_view d, std::size_t i) {
  if (i >= d.size()) return d.size();
  const std::size_t q = d.find("-->", i >= 2 ? i - 2 : 0);
  return q == std::string_view::npos ? d.size() : q + 2;
}

inline std::size_t linkTextEnd(std::string_view d) {
  std::int64_t level = 1;
  std::size_t i = 1;
  for (; i < d.size(); ++i) {
    if (d[i] == '\n') continue;
    if (d[i - 1] == '\\') continue;
    if (d[i] == '[') {
      ++level;
    } else if (d[i] == ']' && --level == 0) {
      break;
    }
  }
  return i;
}

inline std::size_t backtickRun(std::string_view d) {
  std::size_t n = 0;
  while (n < d.size() && d[n] == '`')
    ++n;
  return n;
}

inline std::size_t backtickCloser(std::string_view d, std::size_t nb) {
  std::size_t count = 0, i = nb;
  for (; i < d.size() && count < nb; ++i)
    count = d[i] == '`' ? count + 1 : 0;
  return count < nb ? 0 : i;
}

// The emphasis closer search, helperFindEmphChar as first written.
inline std::size_t findEmphChar(std::string_view u, char c) {
  const std::size_t n = u.size();
  std::size_t i = 0;
  for (;;) {
    while (i < n && u[i] != c && u[i] != '`' && u[i] != '[')
      ++i;
    if (i >= n) return 0;
    if (i > 0 && u[i - 1] == '\\') {
      ++i;
      continue;
    }
    if (u[i] == c) return i;
    std::size_t fallback = 0;
    if (u[i] == '`') {
      for (++i; i < n && u[i] != '`'; ++i)
        if (fallback == 0 && u[i] == c) fallback = i;
      if (i >= n) return fallback;
      ++i;
      continue;
    }
    for (++i; i < n && u[i] != ']'; ++i)
      if (fallback == 0 && u[i] == c) fallback = i;
    ++i;
    while (i < n && (u[i] == ' ' || u[i] == '\n'))
      ++i;
    if (i >= n) return fallback;
    if (u[i] != '[' && u[i] != '(') {
      if (fallback > 0) return fallback;
      continue;
    }
    const char close = u[i] == '[' ? ']' : ')';
    for (++i; i < n && u[i] != close; ++i)
      if (fallback == 0 && u[i] == c) return i;
    if (i >= n) return fallback;
    ++i;
  }
}

inline std::size_t emphasisCloser(std::string_view d, std::size_t i, char c) {
  return findEmphChar(d.substr(std::min(i, d.size())), c);
}

inline std::size_t doubleCloser(std::string_view d, char c) {
  const std::size_t n = d.size();
  for (std::size_t i = 0; i < n;) {
    const std::size_t found = emphasisCloser(d, i, c);
    if (found == 0) return n;
    const std::size_t q = i + found;
    if (q + 1 < n && d[q + 1] == c && !isSpace(d[q - 1])) return q;
    i = q + 1;
  }
  return n;
}

// The key a link text gives: line feeds turned into spaces, or dropped after a space (the byte
// before the text, its opener, counts).
inline std::string linkTextKey(std::string_view d, std::size_t b, std::size_t e) {
  std::string joined;
  for (std::size_t i = b; i < e; ++i) {
    if (d[i] != '\n') {
      joined += d[i];
    } else if (d[i - 1] != ' ') {
      joined += ' ';
    }
  }
  return joined;
}

// The block-side search for the tag that closes an HTML block, as first written: every "</"
// after the opener, in order, until one closes the block or too few bytes remain. Position of
// the closer's "<", or npos. `closes` is htmlFindEnd for the tag.
template <class Closes>
std::size_t findCloser(std::string_view data, std::string_view tag, Closes closes) {
  std::size_t i = 1;
  for (;;) {
    ++i;
    while (i < data.size() && !(data[i - 1] == '<' && data[i] == '/'))
      ++i;
    if (i + 2 + tag.size() >= data.size()) return std::string_view::npos;
    if (closes(data.substr(i - 1)) > 0) return i - 1;
  }
}

}  // namespace tarnwick::plain
