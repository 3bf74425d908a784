// One full update under the real clock against the scripted target, with short timers: the wall
// time against the sum of the sleeps the engine's waits asked for, and the CPU time used
// meanwhile (the engine must add nothing to the device's own time and never busy-wait).
//   update_wall_time
// Works in its own temporary directory (registry hive, log file, staged package), removed after.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "Updater/DeviceCommands.h"
#include "Updater/ISDUpdater.h"
#include "Updater/testing/FakeComTarget.h"
#include "Updater/testing/UpdaterTestSupport.h"
#include "platform/Clock.h"

namespace {

// The real clock, counting what was slept.
class SleepCountingClock final : public platform::Clock {
 public:
  uint32_t tickCount() override { return platform::realClock().tickCount(); }
  platform::LocalTime localTime() override { return platform::realClock().localTime(); }
  void sleep(uint32_t milliseconds) override {
    slept += milliseconds;
    platform::realClock().sleep(milliseconds);
  }
  std::atomic<uint64_t> slept{0};
};

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
  UpdaterTestWorld world;
  SleepCountingClock clock;
  platform::setClock(&clock);

  world.writeConfig(
      "[Versions]\nFirmwareVersion1=M612_V082511_00\n"
      "[UpdateSequence]\n01Files=flash.fls:3\n02Cmds=1b2a:A5E0:1\n"
      "[Verifications]\nCheckSpr=true\nSprList=\n"
      "[Timers]\nFlashTimeout=20\nBootTimeout=4\nRetryTimeout=2\nRetries=2\n");
  world.writePackageFile("flash.fls", std::string(1 << 20, 'f'));
  const int32_t index = world.addDevice(L"printer");
  auto* target = new FakeComTarget;
  ISDUpdater updater(target);
  FakeDevice& device = target->device(L"printer");
  device.reply(kStatusProbe, bytesOf("ok")).reply(L"1B2A", {0xA5, 0xE0});
  device.reply(kInformationQuery, informationReply(" X M612_V010111_00 Y"));
  // The device flashes after the commands: away from 6 to 9 seconds after the file, then runs the
  // package's version.
  target->onFileReceived = [&](int64_t second) {
    device.away(second + 6, second + 9);
    device.reply(kInformationQuery, informationReply(" X M612_V082511_00 Y"), second + 9);
  };

  const double cpuBefore = cpuSeconds();
  const auto begin = std::chrono::steady_clock::now();
  const int32_t result = updater.update(&world.options, index, nullptr, false);
  const auto end = std::chrono::steady_clock::now();
  const double cpu = cpuSeconds() - cpuBefore;

  const double wall = std::chrono::duration<double>(end - begin).count();
  const double waits = clock.slept / 1000.0;
  std::printf("result %d\n", result);
  std::printf("wall time       %8.3f s\n", wall);
  std::printf("sum of waits    %8.3f s\n", waits);
  std::printf("engine overhead %8.3f s (%.2f%% of the wall time)\n", wall - waits, 100.0 * (wall - waits) / wall);
  std::printf("CPU time        %8.3f s\n", cpu);
  platform::setClock(nullptr);
  return result == 0 ? 0 : 1;
}
