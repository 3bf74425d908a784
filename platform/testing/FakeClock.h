#pragma once
// Virtual time for tests: sleeping advances the clock at once, so a test can run minutes of
// waits in microseconds and assert exactly when each wait ended.
#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

namespace platform {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(uint32_t startTick = 1000) : now_(startTick) {}

  uint32_t tickCount() override { return now_.load(); }
  LocalTime localTime() override {
    LocalTime t = base_;
    uint64_t ms = static_cast<uint64_t>(base_.millisecond) + now_.load();
    t.millisecond = static_cast<int>(ms % 1000);
    uint64_t s = base_.second + ms / 1000;
    t.second = static_cast<int>(s % 60);
    uint64_t m = base_.minute + s / 60;
    t.minute = static_cast<int>(m % 60);
    t.hour = static_cast<int>((base_.hour + m / 60) % 24);
    return t;
  }
  void sleep(uint32_t milliseconds) override { now_ += milliseconds; }

  void advance(uint32_t milliseconds) { now_ += milliseconds; }
  void setTick(uint32_t tick) { now_ = tick; }
  // Wall time at tick 0; the hours wrap within the day, which is all the tests need.
  void setLocalTimeBase(const LocalTime& base) { base_ = base; }

 private:
  std::atomic<uint32_t> now_;
  LocalTime base_{2009, 3, 5, 14, 7, 9, 0};
};

// Installs a clock for one scope.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& c) { setClock(&c); }
  ~ScopedClock() { setClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace platform
