// The update dialog goes on by itself five seconds after it opens, also for the last device,
// which has no continue button; a preview waits for the user.
#include "program/wizard/JEXUpdate.h"

#include <gtest/gtest.h>

#include "program/wizard/DialogResources.h"
#include "program/wizard/testing/WizardFixture.h"

namespace wizard {
namespace {

using ui::Window;

class JEXUpdateTest : public wizard_testing::WizardFixture {
 protected:
  JEXUpdateTest() {
    JEXDevice device;
    device.name = L"Q300";
    device.type = device_type::kNetworkAddress;
    device.ipAddress = L"127.0.0.2";
    options.addDeviceToList(device);
  }
};

TEST_F(JEXUpdateTest, GoesOnByItselfAfterFiveSecondsWithOrWithoutTheButton) {
  for (bool last : {false, true}) {
    SCOPED_TRACE(last ? "last device" : "more devices");
    JEXUpdate update(context, last);
    onWindow(dialog_template::kUpdate, [&](Window& window) {
      EXPECT_EQ(window.control(control::kConfirmButton)->visible(), !last);
      EXPECT_EQ(textOf(window, control::kText1), L"127.0.0.2");
    });
    const uint32_t start = clock.tickCount();
    EXPECT_EQ(update.doModal(), ui::kResultOk);
    EXPECT_EQ(clock.tickCount(), start + 5000);
  }
}

TEST_F(JEXUpdateTest, APreviewHasTheButtonAndNoTimer) {
  commandLine({L"-dialog", L"6"});
  JEXUpdate update(context, false);
  onWindow(dialog_template::kUpdate, [&](Window& window) {
    EXPECT_TRUE(window.control(control::kConfirmButton)->visible());
    clock.advance(60000);
  });
  // A timer would have ended it with 1 before the user closes it.
  onWindow(dialog_template::kUpdate, [](Window& window) { window.requestClose(); });
  EXPECT_EQ(update.doModal(), ui::kResultClosed);
}

}  // namespace
}  // namespace wizard
