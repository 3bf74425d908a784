#include "Common/InterProcessLock.h"

#include <exception>

#include "Common/Exception.h"

InterProcessLock::InterProcessLock(Mutex* mutex) : mutex_(mutex) {
  if (mutex_->getName().empty()) {
    throw Win32Exception(L"InterProcessLock has no name", 0, L".\\Common\\InterProcessLock", 16);
  }
  mutex_->acquire(Mutex::INFINITE_WAIT);
}

InterProcessLock::~InterProcessLock() noexcept(false) {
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
