#pragma once
// Holds a named Mutex for one scope: acquired on construction, without time-out or within a
// bound, and every hold of the calling thread given up on destruction.
#include <cstdint>

#include "Common/Mutex.h"

class InterProcessLock {
 public:
  // Throws Win32Exception "InterProcessLock has no name" (code 0) for a mutex without a name,
  // taking no hold; a failed wait throws as Mutex::acquire does.
  explicit InterProcessLock(Mutex* mutex);
  // The same, waiting at most `milliseconds`; isHeld tells whether the hold was taken.
  InterProcessLock(Mutex* mutex, uint32_t milliseconds);
  ~InterProcessLock() noexcept(false);
  InterProcessLock(const InterProcessLock&) = delete;
  InterProcessLock& operator=(const InterProcessLock&) = delete;

  bool isHeld() const { return held_; }

 private:
  Mutex* mutex_;
  bool held_ = false;
};
