// Discovery speed: 16 simulated printers on 127.0.0.2 to 127.0.0.17, one port, and a scan of
// 127.0.0.0/24 on that port through the communication target (a fresh probe connection to
// every address, at most 128 at once). Prints each round, then last:
//   devices=16 ms=X
// with X the median round. Goal: X <= 1000.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "JEXComm/ComTarget.h"
#include "JEXComm/testing/SimulatorProcess.h"

namespace {

constexpr int kPrinters = 16;
constexpr int kRounds = 7;

}  // namespace

int main() {
  using jexcomm::testing::SimulatorProcess;
  std::vector<std::unique_ptr<SimulatorProcess>> printers;
  std::string port = "0";
  for (int i = 0; i < kPrinters; ++i) {
    std::string error;
    auto printer = SimulatorProcess::start({"--listen", "127.0.0." + std::to_string(2 + i) + ":" + port}, error);
    if (!printer) {
      std::fprintf(stderr, "discover: %s\n", error.c_str());
      return 1;
    }
    port = std::to_string(printer->port());
    printers.push_back(std::move(printer));
  }
  ::setenv("JEXCOMM_SCAN", ("127.0.0.0/24:" + port).c_str(), 1);
  ::unsetenv("JEXCOMM_DEVICES");

  jexcomm::ComTarget target(nullptr);
  std::vector<double> rounds;
  size_t found = 0;
  for (int round = 0; round < kRounds; ++round) {
    DevicePointerArray* list = nullptr;
    target.createDeviceList(&list);
    auto start = std::chrono::steady_clock::now();
    target.enumerateDevices(list, nullptr);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    found = list->size();
    target.destroyDeviceList(&list);
    rounds.push_back(ms);
    std::printf("round %d: devices=%zu ms=%.1f\n", round + 1, found, ms);
  }
  std::sort(rounds.begin(), rounds.end());
  std::printf("devices=%zu ms=%.0f\n", found, rounds[rounds.size() / 2]);
  return found == kPrinters ? 0 : 1;
}
