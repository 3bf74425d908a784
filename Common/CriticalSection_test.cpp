#include "Common/CriticalSection.h"

#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(CriticalSection, CountsNestedEntriesOfItsThread) {
  CriticalSection section;
  EXPECT_EQ(section.getEntryCount(), 0);
  {
    CriticalSectionGuard outer(section);
    EXPECT_EQ(section.getEntryCount(), 1);
    {
      CriticalSectionGuard inner(section);
      EXPECT_EQ(section.getEntryCount(), 2);
    }
    EXPECT_EQ(section.getEntryCount(), 1);
  }
  EXPECT_EQ(section.getEntryCount(), 0);
}

TEST(CriticalSection, ExcludesOtherThreadsUntilTheLastLeave) {
  CriticalSection section;
  section.enter();
  section.enter();
  std::promise<void> entered;
  std::future<void> otherEntered = entered.get_future();
  std::thread other([&] {
    CriticalSectionGuard guard(section);
    entered.set_value();
  });
  section.leave();
  EXPECT_EQ(otherEntered.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  section.leave();
  other.join();
  EXPECT_EQ(section.getEntryCount(), 0);
}

}  // namespace
