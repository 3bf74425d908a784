#pragma once
// Whole seconds of the process clock for one update run. The clock's millisecond tick count
// wraps every 49 days; reading it at least once per wrap (the run's waits read it every few
// seconds) keeps this count going straight through a wrap.
#include <cstdint>

#include "platform/Clock.h"

class RunClock {
 public:
  RunClock() : lastTick_(platform::clock().tickCount()), milliseconds_(lastTick_) {}

  int64_t nowSeconds() {
    const uint32_t tick = platform::clock().tickCount();
    milliseconds_ += static_cast<uint32_t>(tick - lastTick_);
    lastTick_ = tick;
    return static_cast<int64_t>(milliseconds_ / 1000);
  }

  void sleep(uint32_t milliseconds) { platform::clock().sleep(milliseconds); }

 private:
  uint32_t lastTick_;
  uint64_t milliseconds_;
};
