// The keywarden program: one request from standard input, the answer on standard output, the
// log on standard error.
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>

#include "hostproc/args.h"
#include "hostproc/process.h"
#include "keywarden/fileio.h"
#include "keywarden/handler.h"
#include "keywarden/logline.h"

namespace {

constexpr hostproc::Usage kUsage{
    "keywarden", "usage: keywarden [--help | --version] < request.json",
    "Reads a JSON request envelope on standard input, compares its X-Api-Key header with the\n"
    "secret in /run/secrets/secret_api_key and writes \"Unlocked the function!\" or \"Access\n"
    "denied!\" on standard output, with a stamped log line on standard error; exits 0. A bad\n"
    "envelope, an unreadable secret or a failed read or write is logged and exits 1. An\n"
    "argument other than these two is an error (status 2).\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "The log line's time is local time in the zone TZ names. See keywarden(1).\n"};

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

int main(int argc, char** argv) {
  // A reader that goes away or a file-size limit on standard output must not kill us with a
  // signal: the write fails and is logged. No crash leaves the secret or the key in a core file.
  hostproc::GuardProcess();
  if (const int status = hostproc::AnswerArguments(argc, argv, kUsage); status != hostproc::kRun) {
    return status;
  }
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
