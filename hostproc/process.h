// The process set up before a request is read. A reader that goes away, or a limit on the size
// of the file that standard output is, must not kill the program with a signal and no word: the
// write fails instead and is reported. And a crash must not write the process's memory, which
// holds the request (a document, a key) and keywarden's secret, to a core file.
#pragma once

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>

namespace hostproc {

// Four system calls, made once at start-up.
inline void GuardProcess() noexcept {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // No core file, and not dumpable, which also covers a core pattern that pipes the core to a
  // program (the size limit does not bind those) and keeps other processes of the same user
  // from attaching to read the memory.
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace hostproc
