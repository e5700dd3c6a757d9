// The copy floor with the stamps of startup_probe: main's entry and the end of the copy, so
// that bench/startup_phases can split the floor's time as it splits pagewright's.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int stamp(char* text, int size, int room, const char* step) {
  timespec wall, cpu;
  ::clock_gettime(CLOCK_MONOTONIC, &wall);
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  rusage r;
  ::getrusage(RUSAGE_SELF, &r);
  return size + std::snprintf(text + size, room - size, "%s:%lld:%lld:%ld ", step,
                              wall.tv_sec * 1000000000LL + wall.tv_nsec,
                              cpu.tv_sec * 1000000000LL + cpu.tv_nsec, r.ru_minflt);
}

}  // namespace

int main() {
  char text[128];
  int size = stamp(text, 0, sizeof text - 1, "main");
  static char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(STDOUT_FILENO, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return 1;
      done += w;
    }
  }
  size = stamp(text, size, sizeof text - 1, "copy");
  text[size++] = '\n';
  (void)!::write(STDERR_FILENO, text, size);
  return 0;
}
