#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

class RealClock final : public Clock {
 public:
  uint32_t tickCount() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
  }

  LocalTime localTime() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                     parts.tm_min,         parts.tm_sec,     static_cast<int>(now.tv_nsec / 1000000)};
  }

  void sleep(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

std::atomic<Clock*> installed{nullptr};

}  // namespace

Clock& realClock() {
  static RealClock clock;
  return clock;
}

Clock& clock() {
  Clock* c = installed.load(std::memory_order_acquire);
  return c ? *c : realClock();
}

void setClock(Clock* c) { installed.store(c, std::memory_order_release); }

}  // namespace platform
