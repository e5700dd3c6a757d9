// pagewright: the page function. Reads a Markdown document on standard input and writes it as
// sanitised HTML, followed by one line feed, on standard output, with exit status 0. A run that
// cannot deliver the whole page (a failed read or write, memory that runs out) says so instead:
// one stamped line on standard error and exit status 1, never a page made from a cut document.
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "pagewright/io.h"
#include "pagewright/logline.h"
#include "pagewright/page.h"
#include "pagewright/syntax.h"

namespace {

int fail(std::string_view operation, int error) noexcept {
  pagewright::logLine(STDERR_FILENO, {operation, ": ", std::strerror(error)});
  return 1;
}

int run() {
  const std::optional<tarnwick::Extensions> syntax = pagewright::SyntaxFromEnvironment();
  if (!syntax) return 1;  // logged
  pagewright::Input input;
  if (const int error = pagewright::readAll(STDIN_FILENO, input); error != 0) {
    return fail("read standard input", error);
  }
  const std::string page = pagewright::Page(
      input.view(), [&input] { input.release(); }, *syntax);
  if (const int error = pagewright::writeAll(STDOUT_FILENO, page); error != 0) {
    return fail("write standard output", error);
  }
  return 0;
}

// The whole run, its failures turned into one log line: the exit status.
int runReporting() noexcept {
  // Nothing is written before the page is whole, so running out of memory leaves standard output
  // empty. Unwinding gives the document's memory back before the line is logged. What other
  // exceptions say is not logged: it might hold document bytes.
  try {
    return run();
  } catch (const std::bad_alloc&) {
    pagewright::logLine(STDERR_FILENO, {"out of memory"});
  } catch (...) {
    pagewright::logLine(STDERR_FILENO, {"internal error"});
  }
  return 1;
}

}  // namespace

int main() {
  // A reader that goes away must not kill us with a signal: the write fails and is reported.
  std::signal(SIGPIPE, SIG_IGN);
  // Every byte went out through write(2), none through stdio, so nothing is left to flush, and
  // the exit handlers and static destructors would only free memory the kernel takes back
  // anyway: on a 5 KB document they run 1,260 instructions and take 3 page faults (callgrind,
  // perf stat), each fault a cold page of code or data.
  ::_exit(runReporting());
}
