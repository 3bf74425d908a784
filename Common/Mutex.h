#pragma once
// A named system mutex, recursive per thread, shared by every process of the machine.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Common/Security.h"
#include "platform/NamedMutex.h"

class Mutex {
 public:
  static constexpr uint32_t INFINITE_WAIT = 0xFFFFFFFF;

  // Creates or opens the named mutex; throws Win32Exception when it cannot. With
  // everyoneAccess, every user of the machine may open it.
  Mutex(bool initialOwner, const std::wstring& name, bool everyoneAccess);
  // Closes the handle; holds still taken stay with their thread until it releases or ends.
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // True when a hold was taken (also when its previous holder ended without releasing);
  // false on time-out, and at once for 0 ms. Throws Win32Exception when the wait fails.
  bool acquire(uint32_t milliseconds);
  // Gives up every hold of the calling thread if it is the owner; nothing otherwise.
  void release();
  std::wstring getName() const { return name_; }

 private:
  std::unique_ptr<platform::NamedMutex> createMutex(const SecurityAttributes* attributes, bool initialOwner,
                                                    const std::wstring& name);

  std::unique_ptr<platform::NamedMutex> handle_;
  std::wstring name_;
  // Holds taken through this object by the owner thread and not yet released.
  int32_t holdCount_ = 0;
  // The thread that took the latest hold; 0 until then, and left as it was by release.
  uint32_t owner_ = 0;
  // Makes a new owner's count and id one step, so a former owner's release, which reads
  // them without holding the system mutex, never sees half of it.
  std::mutex countLock_;
};
