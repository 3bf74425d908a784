#include "Common/InterProcessLock.h"

#include <exception>

#include "Common/Exception.h"

InterProcessLock::InterProcessLock(Mutex* mutex) : InterProcessLock(mutex, Mutex::INFINITE_WAIT) {}

InterProcessLock::InterProcessLock(Mutex* mutex, uint32_t milliseconds) : mutex_(mutex) {
  if (mutex_->getName().empty()) {
    throw Win32Exception(L"InterProcessLock has no name", 0, L".\\Common\\InterProcessLock", 16);
  }
  held_ = mutex_->acquire(milliseconds);
}

InterProcessLock::~InterProcessLock() noexcept(false) {
  // A wait that timed out took no hold.
  if (!held_) return;
  // A failed release reaches the caller, except while another exception unwinds this scope:
  // a second one would end the process.
  if (std::uncaught_exceptions() > 0) {
    try {
      mutex_->release();
    } catch (const Win32Exception&) {
    }
    return;
  }
  mutex_->release();
}
