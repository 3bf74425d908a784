#pragma once
// Holds a named Mutex for one scope: acquired without time-out on construction, every hold
// of the calling thread given up on destruction.
#include "Common/Mutex.h"

class InterProcessLock {
 public:
  // Throws Win32Exception "InterProcessLock has no name" (code 0) for a mutex without a name,
  // taking no hold; a failed wait throws as Mutex::acquire does.
  explicit InterProcessLock(Mutex* mutex);
  ~InterProcessLock() noexcept(false);
  InterProcessLock(const InterProcessLock&) = delete;
  InterProcessLock& operator=(const InterProcessLock&) = delete;

 private:
  Mutex* mutex_;
};
