// pagewright: the page function. Reads a Markdown document on standard input and writes it as
// sanitised HTML, followed by one line feed, on standard output. It always exits with status 0:
// read and write errors end the input or the output, they are not reported.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "pagewright/page.h"

namespace {

// A byte buffer that grows without zero-filling what the next read overwrites anyway.
struct Input {
  std::unique_ptr<char, decltype(&std::free)> data{nullptr, &std::free};
  std::size_t size = 0;

  std::string_view view() const { return {data.get(), size}; }
  void release() {
    data.reset();
    size = 0;
  }
};

// Everything that arrives before end of input or a read error.
Input readAll(int fd) {
  Input in;
  std::size_t capacity = 64 * 1024;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    capacity = static_cast<std::size_t>(st.st_size) + 1;  // one more read sees the end
  }
  for (;;) {
    if (in.data == nullptr || in.size == capacity) {
      if (in.data != nullptr) capacity *= 2;
      char* grown = static_cast<char*>(std::realloc(in.data.get(), capacity));
      if (grown == nullptr) break;  // what has arrived so far is the input
      in.data.release();
      in.data.reset(grown);
    }
    ssize_t n = ::read(fd, in.data.get() + in.size, capacity - in.size);
    if (n > 0) {
      in.size += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return in;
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
  Input input = readAll(STDIN_FILENO);
  std::string page = pagewright::Page(input.view(), [&input] { input.release(); });
  writeAll(STDOUT_FILENO, page);
  return 0;
}
