// Splits the time of a fresh process per request into phases: from the spawn to main's entry
// (exec and everything before main), the steps that the program stamps on standard error
// (startup_probe, startup_floor), and from the last stamp to the parent's return from wait
// (exit handlers, the address space torn down). Each phase is timed twice: by the wall clock,
// and by the process's CPU clock (from its creation to main, between the stamps, and from the
// last stamp to the CPU time the kernel reports at the end), which waiting for a processor on
// a busy machine does not stretch. The commands run in turn, round after round, each round
// starting with the next one, so that the machine's drift touches all alike; each phase's
// medians are printed as one JSON object per command, with the median page faults of each.
//
// Usage: startup_phases ROUNDS NAME=INPUT:PROGRAM[,ARG...]...
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long now() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

struct Stamp {
  std::string step;
  long long wall, cpu;  // nanoseconds
  long faults;
};

struct Command {
  std::string name, input;
  std::vector<std::string> argv;
  std::vector<std::vector<Stamp>> runs;
};

Command parse(const std::string& arg) {
  Command c;
  const auto eq = arg.find('='), colon = arg.find(':', eq);
  c.name = arg.substr(0, eq);
  c.input = arg.substr(eq + 1, colon - eq - 1);
  std::stringstream args(arg.substr(colon + 1));
  for (std::string a; std::getline(args, a, ',');)
    c.argv.push_back(a);
  return c;
}

// One run: the stamps of the program between a "spawn" and an "exit" stamp of ours.
bool runOnce(Command& c, bool keep) {
  int err[2];
  if (::pipe(err) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, c.input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  std::vector<char*> argv;
  for (auto& a : c.argv)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const long long start = now();
  pid_t pid;
  const int spawned = ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  int status = 0;
  rusage usage{};
  if (spawned == 0) ::wait4(pid, &status, 0, &usage);
  const long long end = now();
  const long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000000LL +
                        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000LL;
  posix_spawn_file_actions_destroy(&fa);
  ::close(err[1]);
  std::string text;
  char buf[1024];
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(err[0]);
  if (spawned != 0 || status != 0) return false;
  if (!keep) return true;
  std::vector<Stamp> stamps{{"spawn", start, 0, 0}};
  std::stringstream fields(text);
  for (std::string f; fields >> f;) {
    Stamp s;
    std::stringstream parts(f);
    std::string wall, cpu, faults;
    std::getline(parts, s.step, ':');
    std::getline(parts, wall, ':');
    std::getline(parts, cpu, ':');
    std::getline(parts, faults, ':');
    s.wall = std::atoll(wall.c_str());
    s.cpu = std::atoll(cpu.c_str());
    s.faults = std::atol(faults.c_str());
    stamps.push_back(s);
  }
  stamps.push_back({"exit", end, std::max(cpu, stamps.back().cpu), stamps.back().faults});
  c.runs.push_back(std::move(stamps));
  return true;
}

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_phases ROUNDS NAME=INPUT:PROGRAM[,ARG...]...\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]), warmup = 5;
  std::vector<Command> commands;
  for (int i = 2; i < argc; ++i)
    commands.push_back(parse(argv[i]));
  // Each round starts one command further on, so that no command always runs first.
  for (int r = 0; r < warmup + rounds; ++r) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      Command& c = commands[(r + i) % commands.size()];
      if (!runOnce(c, r >= warmup)) {
        std::fprintf(stderr, "startup_phases: %s failed\n", c.name.c_str());
        return 1;
      }
    }
  }
  for (const auto& c : commands) {
    std::printf("{\"name\": \"%s\", \"runs\": %zu, \"phases\": [", c.name.c_str(), c.runs.size());
    const auto& first = c.runs.front();
    for (std::size_t i = 1; i < first.size(); ++i) {
      std::vector<long long> wall, cpu;
      std::vector<long> faults;
      for (const auto& run : c.runs) {
        wall.push_back(run[i].wall - run[i - 1].wall);
        cpu.push_back(run[i].cpu - run[i - 1].cpu);
        faults.push_back(run[i].faults - run[i - 1].faults);
      }
      const std::string& step = i == 1 ? std::string("exec") : first[i].step;
      std::printf("%s{\"step\": \"%s\", \"us\": %.1f, \"cpu_us\": %.1f, \"faults\": %ld}",
                  i > 1 ? ", " : "", step.c_str(), median(wall) / 1e3, median(cpu) / 1e3,
                  median(faults));
    }
    std::vector<long long> wall, cpu;
    for (const auto& run : c.runs) {
      wall.push_back(run.back().wall - run.front().wall);
      cpu.push_back(run.back().cpu);
    }
    std::printf("], \"total_us\": %.1f, \"total_cpu_us\": %.1f}\n", median(wall) / 1e3,
                median(cpu) / 1e3);
  }
  return 0;
}
