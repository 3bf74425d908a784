#include "Common/Mutex.h"

#include "Common/Exception.h"
#include "Common/SecurityEveryone.h"
#include "platform/SystemError.h"
#include "platform/Thread.h"

Mutex::Mutex(bool initialOwner, const std::wstring& name, bool everyoneAccess) : name_(name) {
  if (everyoneAccess) {
    SecurityEveryone everyone(false);
    handle_ = createMutex(everyone.getSecurityAttributes(), initialOwner, name);
  } else {
    handle_ = createMutex(nullptr, initialOwner, name);
  }
}

Mutex::~Mutex() = default;

std::unique_ptr<platform::NamedMutex> Mutex::createMutex(const SecurityAttributes* attributes, bool initialOwner,
                                                         const std::wstring& name) {
  bool everyone = attributes != nullptr && attributes->descriptor != nullptr;
  std::unique_ptr<platform::NamedMutex> handle = platform::NamedMutex::open(name, everyone);
  if (!handle) {
    throw Win32Exception(L"Mutex::createMutex() CreateMutex failed", platform::lastError(), L".\\Common\\Mutex", 120);
  }
  // Initial ownership is counted only when it was really obtained: a mutex that another
  // thread or process holds is not ours, and counting it would make release fail.
  if (initialOwner && handle->wait(0) == platform::NamedMutex::WaitResult::Acquired) {
    std::lock_guard<std::mutex> guard(countLock_);
    ++holdCount_;
    owner_ = platform::currentThreadId();
  }
  return handle;
}

bool Mutex::acquire(uint32_t milliseconds) {
  if (milliseconds == 0) return false;
  switch (handle_->wait(milliseconds)) {
    case platform::NamedMutex::WaitResult::Acquired: {
      std::lock_guard<std::mutex> guard(countLock_);
      ++holdCount_;
      owner_ = platform::currentThreadId();
      return true;
    }
    case platform::NamedMutex::WaitResult::Timeout:
      return false;
    case platform::NamedMutex::WaitResult::Failed:
      break;
  }
  throw Win32Exception(L"Mutex::acquire() WaitForSingleObject failed", platform::lastError(), L".\\Common\\Mutex", 103);
}

void Mutex::release() {
  const uint32_t caller = platform::currentThreadId();
  std::lock_guard<std::mutex> guard(countLock_);
  if (owner_ != caller) return;
  for (int32_t remaining = holdCount_; remaining > 0; --remaining) {
    --holdCount_;
    if (!handle_->release()) {
      int error = platform::lastError();
      ++holdCount_;  // that hold is still taken
      throw Win32Exception(L"Mutex::release() ReleaseMutex failed", error, L".\\Common\\Mutex", 70);
    }
  }
}
