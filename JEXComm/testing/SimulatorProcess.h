#pragma once
// Runs `jex-printer-sim serve` as a child process for tests and benchmarks: starts it, waits
// for its "listening ADDR:PORT" line, and stops it with SIGTERM when it goes out of scope.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jexcomm::testing {

class SimulatorProcess {
 public:
  // `args` follow "serve" and name --listen. Null, with `error` set, when the simulator did not
  // start or did not report its address within a few seconds.
  static std::unique_ptr<SimulatorProcess> start(const std::vector<std::string>& args, std::string& error);
  // A printer listening on `listen` that flashes in 0.2 s and restarts in half a second, so that
  // whole updates take about a second; `args` add to or override that. Reports a failure to
  // start as a test failure, and gives null then.
  static std::unique_ptr<SimulatorProcess> startQuick(const std::string& listen, std::vector<std::string> args = {});
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // "ADDR:PORT" as the simulator reported it.
  const std::string& endpoint() const { return endpoint_; }
  std::string address() const { return endpoint_.substr(0, endpoint_.rfind(':')); }
  uint16_t port() const;
  // The simulator's process, for tests that switch it off abruptly (SIGKILL).
  pid_t pid() const { return pid_; }
  // Sends SIGTERM and waits; the exit status as waitpid gives it, -1 when already stopped.
  int stop();

 private:
  SimulatorProcess() = default;

  pid_t pid_ = -1;
  std::string endpoint_;
};

// The simulator executable of this build.
std::string simulatorPath();
// Runs `jex-printer-sim mkfw` with the arguments; true when it exited 0.
bool makeFirmware(const std::vector<std::string>& args);

}  // namespace jexcomm::testing
