// The keywarden program: one request from standard input, the answer on standard output, the
// log on standard error.
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <new>
#include <string>

#include "keywarden/fileio.h"
#include "keywarden/handler.h"
#include "keywarden/logline.h"

namespace {

int run() {
  std::string input;
  if (const int error = keywarden::readAll(STDIN_FILENO, input); error != 0) {
    keywarden::logLine(STDERR_FILENO, std::string("read standard input: ") + std::strerror(error));
    return 1;
  }
  const keywarden::Env env{
      std::string(keywarden::kSecretPath),
      [](std::string_view answer) { return keywarden::writeAll(STDOUT_FILENO, answer); },
      [](std::string_view message) { keywarden::logLine(STDERR_FILENO, message); }};
  return keywarden::serve(input, env);
}

}  // namespace

int main() {
  // A reader that goes away must not kill us with a signal: the write fails and is logged.
  std::signal(SIGPIPE, SIG_IGN);
  // Every failure ends as one log line and status 1; no exception leaves main. The messages of
  // unexpected exceptions are not logged, as they might carry request bytes.
  try {
    return run();
  } catch (const std::bad_alloc&) {
    keywarden::logLine(STDERR_FILENO, "out of memory");
  } catch (...) {
    keywarden::logLine(STDERR_FILENO, "internal error");
  }
  return 1;
}
