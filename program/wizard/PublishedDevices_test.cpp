// The devices the selection reads: whole lists only, and none from a search that began before
// they were last emptied.
#include "program/wizard/PublishedDevices.h"

#include <gtest/gtest.h>

#include <vector>

namespace wizard {
namespace {

TEST(PublishedDevices, ASearchBegunBeforeTheLastEmptyingPublishesNothing) {
  JEXDevice first;
  JEXDevice second;
  PublishedDevices devices;
  const uint64_t early = devices.generation();
  devices.publish(early, {&first});
  EXPECT_EQ(devices.snapshot(), std::vector<JEXDevice*>{&first});

  devices.clear();
  const uint64_t late = devices.generation();
  devices.publish(early, {&first, &second});
  EXPECT_TRUE(devices.empty());
  devices.publish(late, {&second});
  devices.append(&first);
  EXPECT_EQ(devices.snapshot(), (std::vector<JEXDevice*>{&second, &first}));
}

}  // namespace
}  // namespace wizard
