// The command line of a program that takes its input on standard input: no argument runs it,
// --help and --version answer on standard output, anything else is a usage error. A file name
// given by mistake must not run the program on an empty standard input as if nothing was wrong.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "pagewright_keywarden/version.h"

namespace hostproc {

// What a program says of itself.
struct Usage {
  std::string_view name;   // "pagewright"
  std::string_view usage;  // the usage line, without its line feed
  std::string_view help;   // what follows the usage line in --help, ending in a line feed
};

namespace detail {

// Best effort: a help text that cannot be written is not worth a status of its own.
inline void writeOut(int fd, std::string_view s) noexcept {
  while (!s.empty()) {
    const ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace detail

inline constexpr int kRun = -1;

// kRun when the program is to run (no argument), else the exit status after answering: 0 for
// --help and --version, 2 for anything else.
inline int AnswerArguments(int argc, const char* const* argv, const Usage& u) noexcept {
  if (argc <= 1) return kRun;
  const std::string_view first = argv[1];
  if (argc == 2 && first == "--help") {
    for (const std::string_view s : {u.usage, std::string_view("\n\n"), u.help})
      detail::writeOut(STDOUT_FILENO, s);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    for (const std::string_view s :
         {u.name, std::string_view(" "), std::string_view(PAGEWRIGHT_KEYWARDEN_VERSION),
          std::string_view("\n")})
      detail::writeOut(STDOUT_FILENO, s);
    return 0;
  }
  // After --help or --version, the argument that follows it is the one too many.
  const bool known = first == "--help" || first == "--version";
  const std::string_view unexpected = known ? std::string_view(argv[2]) : first;
  for (const std::string_view s : {u.name, std::string_view(": unexpected argument: "), unexpected,
                                   std::string_view("\n"), u.usage, std::string_view("\n")})
    detail::writeOut(STDERR_FILENO, s);
  return 2;
}

}  // namespace hostproc
