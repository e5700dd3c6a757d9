// pagewright: the page function. Reads a Markdown document on standard input and writes it as
// sanitised HTML, followed by one line feed, on standard output, with exit status 0. A run that
// cannot deliver the whole page (a failed read or write, memory that runs out) says so instead:
// one stamped line on standard error and exit status 1, never a page made from a cut document.
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "hostproc/args.h"
#include "hostproc/process.h"
#include "pagewright/io.h"
#include "pagewright/logline.h"
#include "pagewright/page.h"
#include "pagewright/syntax.h"

namespace {

constexpr hostproc::Usage kUsage{
    "pagewright", "usage: pagewright [--help | --version] < document.md > page.html",
    "Reads a Markdown document on standard input and writes it as sanitised HTML, followed by\n"
    "one line feed, on standard output. Exits 0 after the whole page. When the page cannot be\n"
    "delivered (standard input or output fails, memory runs out) it writes one stamped line on\n"
    "standard error and exits 1. An argument other than these two is an error (status 2).\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "PAGEWRIGHT_EXTENSIONS names the optional syntax accepted (a comma-separated list of\n"
    "feature names, or \"default\"; unset, the core syntax). The log line's time is local time\n"
    "in the zone TZ names. See pagewright(1).\n"};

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
  const hugepage::Buffer page = pagewright::PageBuffer(
      input.view(), [&input] { input.release(); }, *syntax);
  if (const int error = pagewright::writeAll(STDOUT_FILENO, page.view()); error != 0) {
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

int main(int argc, char** argv) {
  // A reader that goes away or a file-size limit on standard output must not kill us with a
  // signal: the write fails and is reported. No crash leaves the document in a core file.
  hostproc::GuardProcess();
  if (const int status = hostproc::AnswerArguments(argc, argv, kUsage); status != hostproc::kRun) {
    ::_exit(status);
  }
  // Every byte went out through write(2), none through stdio, so nothing is left to flush, and
  // the exit handlers and static destructors would only free memory the kernel takes back
  // anyway: on a 5 KB document they run 1,260 instructions and take 3 page faults (callgrind,
  // perf stat), each fault a cold page of code or data.
  ::_exit(runReporting());
}
