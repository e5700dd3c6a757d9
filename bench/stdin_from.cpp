// Runs a program with a file as its standard input and nothing on standard output, the way the
// benchmarks need it: hyperfine can then time the program without a shell in between, whose
// start-up it could only estimate and subtract. With no program it just exits, which measures
// what it adds itself.
//
// Usage: stdin_from FILE [PROGRAM [ARGS...]]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stdin_from FILE [PROGRAM [ARGS...]]\n");
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (in < 0 || out < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0) {
    std::perror("stdin_from");
    return 2;
  }
  if (argc == 2) return 0;
  ::execv(argv[2], argv + 2);
  std::perror("stdin_from: exec");
  return 127;
}
