// The keywarden program: one request from standard input, the answer on standard output, the
// log on standard error.
#include <unistd.h>

#include <new>

#include "keywarden/fileio.h"
#include "keywarden/handler.h"
#include "keywarden/logline.h"

int main() {
  // Every failure ends as one log line and status 1; no exception leaves main. The messages of
  // unexpected exceptions are not logged, as they might carry request bytes.
  try {
    const keywarden::Env env{
        std::string(keywarden::kSecretPath),
        [](std::string_view answer) { keywarden::writeAll(STDOUT_FILENO, answer); },
        [](std::string_view message) { keywarden::logLine(STDERR_FILENO, message); }};
    return keywarden::serve(keywarden::readAll(STDIN_FILENO), env);
  } catch (const std::bad_alloc&) {
    keywarden::logLine(STDERR_FILENO, "out of memory");
  } catch (...) {
    keywarden::logLine(STDERR_FILENO, "internal error");
  }
  return 1;
}
