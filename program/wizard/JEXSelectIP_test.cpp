// The address dialog on the headless backend, alone and from the selection dialog: a printer
// found at the typed address joins the list, an address already listed adds nothing, and an
// address without a printer or with the wrong one shows its error while the dialog stays open.
#include "program/wizard/JEXSelectIP.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Updater/ipAddressObject.h"
#include "program/wizard/JEXSelectDevice.h"
#include "program/wizard/testing/WizardFixture.h"

namespace {

using run_testing::addressedDevice;
using run_testing::listedDevice;

constexpr uint16_t kSelectDevice = wizard::dialog_template::kSelectDevice;
constexpr uint16_t kSelectIp = wizard::dialog_template::kSelectIp;
constexpr uint16_t kError = wizard::dialog_template::kError;
constexpr uint32_t kConfirm = wizard::control::kConfirmButton;
constexpr uint32_t kCancel = wizard::control::kSecondButton;
constexpr uint32_t kAddress = wizard::control::kAddress;
constexpr uint32_t kDeviceList = wizard::control::kDeviceList;
constexpr uint32_t kAddByAddress = wizard::control::kAddAddressButton;
constexpr uint32_t kChosen = ui::kItemSelected | ui::kItemFocused;

class SelectIp : public wizard_testing::WizardFixture {
 protected:
  SelectIp() {
    listed_ = std::make_unique<JEXDevice>(listedDevice(L"Q300 office", L"10.0.0.5", L"M612_V010101_00").record);
    context.devices.publish(context.devices.generation(), {listed_.get()});
  }

  // A click that opens a dialog of its own runs after the step that makes it: a step still runs
  // while the nested dialog's loop asks for the next one.
  void clickLater(ui::Window& window, uint32_t id) {
    gui.post([&window, id] { window.click(id); });
  }
  // Types the address into the address dialog and confirms it.
  void typeAddress(const std::wstring& address) {
    onWindow(kSelectIp, [this, address](ui::Window& window) {
      window.type(kAddress, address);
      clickLater(window, kConfirm);
    });
  }

 private:
  std::unique_ptr<JEXDevice> listed_;
};

TEST_F(SelectIp, APrinterFoundAtTheAddressJoinsTheList) {
  updater.devices = {addressedDevice(L"192.168.0.7", updater.packageVersion)};
  updater.addressStatus[L"192.168.0.7"] = address_status::kDeviceFound;
  onWindow(kSelectDevice, [this](ui::Window& window) { clickLater(window, kAddByAddress); });
  onWindow(kSelectIp, [this](ui::Window& window) {
    EXPECT_EQ(textOf(window, 1038), text(1014));
    EXPECT_EQ(textOf(window, 1039), text(1015));
    EXPECT_EQ(textOf(window, kConfirm), text(1053));
    EXPECT_EQ(textOf(window, kCancel), text(1052));
    window.type(kAddress, L"192.168.0.7");
    clickLater(window, kConfirm);
  });
  onWindow(kSelectDevice, [this](ui::Window& window) {
    ui::ListView& list = *window.listView(kDeviceList);
    ASSERT_EQ(list.itemCount(), 2);
    EXPECT_EQ(list.itemText(1, 0), L"192.168.0.7");
    EXPECT_EQ(list.itemText(1, 1), text(1065));
    // Neither is chosen yet: the preselection of the only device is gone with a second one.
    EXPECT_EQ(list.selectedCount(), 0);
    EXPECT_FALSE(window.control(kConfirm)->enabled());
    EXPECT_EQ(window.focus(), &list);
    window.clickListItem(kDeviceList, 1);
    EXPECT_EQ(list.itemState(1), kChosen);
    window.click(kConfirm);
  });
  wizard::JEXSelectDevice dialog(context);
  EXPECT_EQ(dialog.doModal(), ui::kResultOk);
  EXPECT_EQ(dialog.selection(), (std::vector<int32_t>{1}));
  EXPECT_EQ(updater.searches, (std::vector<std::vector<std::wstring>>{{L"192.168.0.7"}}));
  EXPECT_EQ(updater.openLists, 0);
  ASSERT_NE(context.addedDevice, nullptr);
  ASSERT_EQ(context.addedDevices.size(), 1u);
  EXPECT_EQ(context.addedDevice, context.addedDevices.front().get());
  EXPECT_EQ(context.addedDevice->getIPAddress(), L"192.168.0.7");
  const std::vector<JEXDevice*> devices = context.devices.snapshot();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[1], context.addedDevice);
}

TEST_F(SelectIp, AnAddressAlreadyListedEndsItWithoutASearch) {
  typeAddress(L"10.0.0.5");
  wizard::JEXSelectIP dialog(context);
  EXPECT_EQ(dialog.doModal(), ui::kResultClosed);
  EXPECT_TRUE(updater.searches.empty());
  EXPECT_EQ(context.addedDevice, nullptr);
  EXPECT_EQ(context.devices.size(), 1u);
}

// Nothing answering, and a printer that answers but does not fit (the search leaves it out of
// its list): each its own error, after which the dialog takes another address or is cancelled.
TEST_F(SelectIp, AnAddressWithoutAFittingPrinterShowsItsErrorAndStaysOpen) {
  struct Case {
    const char* name;
    int32_t status;  // of the typed address; none for no answer
    uint32_t heading;
  };
  for (const Case& c : {Case{"no printer", 0, 1025}, Case{"wrong printer", address_status::kWrongPrinter, 1027}}) {
    SCOPED_TRACE(c.name);
    updater.addressStatus.clear();
    if (c.status != 0) updater.addressStatus[L"10.0.0.9"] = c.status;
    typeAddress(L"10.0.0.9");
    onWindow(kError, [&](ui::Window& window) {
      EXPECT_EQ(textOf(window, 1039), text(c.heading));
      window.click(kConfirm);
    });
    onWindow(kSelectIp, [](ui::Window& window) {
      EXPECT_TRUE(window.control(kConfirm)->enabled());
      window.click(kCancel);
    });
    wizard::JEXSelectIP dialog(context);
    EXPECT_EQ(dialog.doModal(), ui::kResultClosed);
    EXPECT_EQ(context.addedDevice, nullptr);
    EXPECT_EQ(updater.openLists, 0);
  }
}

}  // namespace
