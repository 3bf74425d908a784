#include "Common/CriticalSection.h"

void CriticalSection::enter() {
  mutex_.lock();
  ++entryCount_;
}

void CriticalSection::leave() {
  --entryCount_;
  mutex_.unlock();
}

CriticalSectionGuard::CriticalSectionGuard(CriticalSection& section) : section_(section) { section_.enter(); }

CriticalSectionGuard::~CriticalSectionGuard() { section_.leave(); }
