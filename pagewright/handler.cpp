// pagewright: the page function. Reads a Markdown document on standard input and writes it as
// sanitised HTML, followed by one line feed, on standard output. It always exits with status 0:
// read and write errors end the input or the output, they are not reported.
#include <csignal>
#include <cerrno>
#include <string>
#include <string_view>

#include <unistd.h>

#include "scourwell/policies.h"
#include "tarnwick/markdown.h"

namespace {

// Everything that arrives before end of input or a read error.
std::string readAll(int fd) {
  std::string data;
  std::size_t used = 0;
  data.resize(64 * 1024);
  for (;;) {
    if (used == data.size()) data.resize(data.size() * 2);
    ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n > 0) {
      used += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  data.resize(used);
  return data;
}

void writeAll(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

int main() {
  // A reader that goes away must not kill us with a signal; the write just fails.
  std::signal(SIGPIPE, SIG_IGN);
  std::string input = readAll(STDIN_FILENO);
  std::string fragment = tarnwick::Run(input, {tarnwick::WithNoExtensions()});
  input = std::string();  // the document is no longer needed; give its memory back
  std::string page = scourwell::UGCPolicy().SanitizeBytes(fragment);
  fragment = std::string();
  page.push_back('\n');
  writeAll(STDOUT_FILENO, page);
  return 0;
}
