#pragma once
// A lock for in-process tables: recursive for its owning thread, with a count of the entries
// not yet left, and a guard that holds it for one scope.
#include <cstdint>
#include <mutex>

class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void enter();
  void leave();
  // Entries not yet left; meaningful to the thread that is inside.
  int32_t getEntryCount() const { return entryCount_; }

 private:
  std::recursive_mutex mutex_;
  int32_t entryCount_ = 0;
};

class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(CriticalSection& section);
  ~CriticalSectionGuard();
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

 private:
  CriticalSection& section_;
};
