// The floor of a process per request: copies standard input to standard output and exits, the
// least any function program does. The benchmarks compare our programs' latency with it.
#include <unistd.h>

#include <cerrno>
#include <cstddef>

int main() {
  static char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(STDOUT_FILENO, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return 1;
      done += w;
    }
  }
}
