// A fleet update against one printer's: the real program (build/bin/jex with the sample package
// and its waits) updates one simulated printer, then sixteen at once with -p 16, each time from
// freshly started printers one release behind. Prints the wall and CPU time of each run (the
// program's own CPU time, from its resource usage) and, last:
//   one_s=X fleet16_s=Y ratio=Y/X fleet16_cpu_s=Z
// The goal is a ratio of at most 1.3: sixteen printers take hardly longer than one.
//   fleet [COUNT]   (default 16)
// Works in its own temporary directory (registry hive, temporary and profile directories).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JEXComm/testing/SimulatorProcess.h"

extern char** environ;

namespace fs = std::filesystem;
using jexcomm::testing::SimulatorProcess;

namespace {

struct Timing {
  int exitCode = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs the program with its output thrown away; its wall time and the CPU time it used.
Timing run(const fs::path& program, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), program.string());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  Timing timing;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    timing.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    timing.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }
  posix_spawn_file_actions_destroy(&actions);
  timing.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return timing;
}

// `count` printers with the simulator's own (the sample package's) timings; their endpoints.
std::string startPrinters(int count, std::vector<std::unique_ptr<SimulatorProcess>>& printers) {
  std::string endpoints;
  for (int i = 0; i < count; ++i) {
    std::string error;
    auto printer = SimulatorProcess::start({"--listen", "127.0.0." + std::to_string(2 + i) + ":0"}, error);
    if (!printer) {
      std::fprintf(stderr, "fleet: %s\n", error.c_str());
      std::exit(1);
    }
    endpoints += (endpoints.empty() ? "" : ",") + printer->endpoint();
    printers.push_back(std::move(printer));
  }
  return endpoints;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 16;
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "jex";
  const fs::path root = fs::temp_directory_path() / ("jex-bench-fleet-" + std::to_string(::getpid()));
  for (const char* dir : {"temp", "profile"}) fs::create_directories(root / dir);
  setenv("JEX_REGISTRY", (root / "registry.reg").c_str(), 1);
  setenv("TEMP", (root / "temp").c_str(), 1);
  setenv("ALLUSERSPROFILE", (root / "profile").c_str(), 1);

  Timing one;
  {
    std::vector<std::unique_ptr<SimulatorProcess>> printers;
    const std::string endpoint = startPrinters(1, printers);
    one = run(program, {"-m", "2", "-d", endpoint});
  }
  Timing fleet;
  {
    std::vector<std::unique_ptr<SimulatorProcess>> printers;
    const std::string endpoints = startPrinters(count, printers);
    fleet = run(program, {"-m", "2", "-p", std::to_string(count), "-d", endpoints});
  }
  fs::remove_all(root);

  std::printf("one printer:     exit %d, wall %.2f s, cpu %.3f s\n", one.exitCode, one.wallSeconds, one.cpuSeconds);
  std::printf("%d printers -p %d: exit %d, wall %.2f s, cpu %.3f s\n", count, count, fleet.exitCode, fleet.wallSeconds,
              fleet.cpuSeconds);
  std::printf("one_s=%.2f fleet%d_s=%.2f ratio=%.2f fleet%d_cpu_s=%.3f\n", one.wallSeconds, count, fleet.wallSeconds,
              fleet.wallSeconds / one.wallSeconds, count, fleet.cpuSeconds);
  return one.exitCode == 0 && fleet.exitCode == 0 ? 0 : 1;
}
