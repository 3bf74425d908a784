#pragma once
// A named system mutex, recursive per thread, shared by every process of the machine.
#include <cstdint>
#include <memory>
#include <string>

#include "Common/Security.h"
#include "platform/NamedMutex.h"

class Mutex {
 public:
  static constexpr uint32_t INFINITE_WAIT = 0xFFFFFFFF;

  // Creates or opens the named mutex; throws Win32Exception when it cannot.
  Mutex(bool initialOwner, const std::wstring& name, bool everyoneAccess);
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // True when a hold was taken; false on time-out, and at once for 0 ms.
  bool acquire(uint32_t milliseconds);
  // Gives up every hold of the calling thread if it is the owner.
  void release();
  std::wstring getName() const { return name_; }

 private:
  std::unique_ptr<platform::NamedMutex> createMutex(const SecurityAttributes* attributes, bool initialOwner,
                                                    const std::wstring& name);

  std::unique_ptr<platform::NamedMutex> handle_;
  std::wstring name_;
  int32_t holdCount_ = 0;
  uint32_t owner_ = 0;
};
