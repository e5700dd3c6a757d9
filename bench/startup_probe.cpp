// pagewright's request cut into steps, each stamped with the monotonic clock and the count of
// page faults so far, for bench/startup_phases: where a small request's time goes in a fresh
// process. The steps are those of the page function, with its memory and its calls: read the
// input, build the policy, render in pieces (a small document's HTML all in the last), sanitise
// it with the finish, write. A document that gives pieces before the last is sanitised in part
// as it renders, as in the program. The stamps go to standard error as "step:wall:cpu:faults"
// fields: the monotonic clock and the process's CPU clock in nanoseconds, and the page faults so
// far.
//
// Usage: startup_probe [--copy] [--exit-at-once]
//   --copy          do only what the copy floor does (read and write back), in this binary
//   --exit-at-once  end with _exit after the write, skipping exit handlers and destructors
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "hugepage/mapped.h"
#include "scourwell/policies.h"
#include "scourwell/sanitizer.h"
#include "tarnwick/markdown.h"

namespace {

struct Stamps {
  char text[512];
  int size = 0;

  void add(const char* step) {
    timespec wall, cpu;
    ::clock_gettime(CLOCK_MONOTONIC, &wall);
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    rusage r;
    ::getrusage(RUSAGE_SELF, &r);
    size += std::snprintf(text + size, sizeof text - size, "%s:%lld:%lld:%ld ", step,
                          wall.tv_sec * 1000000000LL + wall.tv_nsec,
                          cpu.tv_sec * 1000000000LL + cpu.tv_nsec, r.ru_minflt);
  }
  void print() {
    text[size++] = '\n';
    (void)!::write(STDERR_FILENO, text, size);
  }
};

// As the program reads: one buffer of the file's size, not zero-filled.
std::string_view readAll() {
  struct stat st;
  std::size_t capacity = 64 * 1024, size = 0;
  if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    capacity = static_cast<std::size_t>(st.st_size) + 1;
  char* data = static_cast<char*>(std::malloc(capacity));
  for (;;) {
    if (size == capacity) data = static_cast<char*>(std::realloc(data, capacity *= 2));
    const ssize_t n = ::read(STDIN_FILENO, data + size, capacity - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
  }
  return {data, size};
}

void writeAll(std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

void copy() {
  static char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    writeAll({buffer, static_cast<std::size_t>(n)});
  }
}

}  // namespace

int main(int argc, char** argv) {
  Stamps stamps;
  stamps.add("main");
  bool onlyCopy = false, exitAtOnce = false;
  for (int i = 1; i < argc; ++i) {
    onlyCopy |= std::strcmp(argv[i], "--copy") == 0;
    exitAtOnce |= std::strcmp(argv[i], "--exit-at-once") == 0;
  }
  if (onlyCopy) {
    copy();
    stamps.add("copy");
  } else {
    const std::string_view input = readAll();
    stamps.add("read");
    const scourwell::Policy policy = scourwell::UGCPolicy();
    scourwell::Sanitizer sanitizer(policy, input.size() + input.size() / 2, hugepage::Mapped());
    stamps.add("policy");
    const std::string rest = tarnwick::RunInPieces(
        input, {tarnwick::WithNoExtensions(), tarnwick::WithMemory(hugepage::Mapped())},
        [&sanitizer](std::string_view piece) { sanitizer.Feed(piece); });
    stamps.add("render");
    hugepage::Buffer page = sanitizer.FinishBuffer(rest);
    page.reserve(page.size() + 1);
    *page.end() = '\n';
    page.appended(1);
    stamps.add("sanitise");
    writeAll(page.view());
    stamps.add("write");
  }
  stamps.print();
  if (exitAtOnce) ::_exit(0);
  return 0;
}
