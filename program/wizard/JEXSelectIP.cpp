#include "program/wizard/JEXSelectIP.h"

#include <memory>
#include <string>

#include "Common/JEXDevice.h"
#include "Common/RecordTrace.h"
#include "Updater/IUpdater.h"
#include "Updater/ipAddressObject.h"
#include "program/wizard/JEXError.h"
#include "program/wizard/WizardContext.h"
#include "ui/IpAddressControl.h"
#include "ui/Window.h"

namespace wizard {

namespace {

// Strings of the language library.
constexpr uint32_t kHeadingString = 1014;
constexpr uint32_t kTextString = 1015;
constexpr uint32_t kConfirmString = 1053;
constexpr uint32_t kCancelString = 1052;

std::wstring dottedAddress(const std::array<uint8_t, 4>& bytes) {
  return std::to_wstring(bytes[0]) + L"." + std::to_wstring(bytes[1]) + L"." + std::to_wstring(bytes[2]) + L"." +
         std::to_wstring(bytes[3]);
}

// The last device of the list at that address, or null.
JEXDevice* deviceAt(const DevicePointerArray& devices, const std::wstring& address) {
  JEXDevice* match = nullptr;
  for (JEXDevice* device : devices) {
    if (device != nullptr && device->getIPAddress() == address) match = device;
  }
  return match;
}

}  // namespace

bool JEXSelectIP::onInitDialog() {
  initializeFrame();
  setItemString(control::kHeading, kHeadingString);
  setHeadingFont(control::kHeading, false);
  setItemString(control::kText1, kTextString);
  setItemString(ui::kIdOk, kConfirmString);
  setItemString(ui::kIdCancel, kCancelString);
  return true;
}

void JEXSelectIP::onOK() {
  RecordTrace trace(logGUIMode, [] { return L"OnOK()"; });
  enableItem(ui::kIdOk, false);
  address_ = {};
  if (ui::IpAddressControl* field = window()->ipAddress(control::kAddress)) field->address(address_);
  const std::wstring address = dottedAddress(address_);
  if (deviceAt(context().devices.snapshot(), address) != nullptr) {
    endDialog(ui::kResultClosed);
    return;
  }

  // The search runs here, on the GUI thread: the dialog waits for its answer.
  IUpdater& updater = *context().updater;
  DevicePointerArray* found = nullptr;
  updater.createDeviceList(&found);
  ipAddressObject typed{address, address_status::kNoPrinter};
  IpAddressArray addresses{&typed};
  std::unique_ptr<JEXDevice> copy;
  if (found != nullptr) {
    updater.enumerateCompatibleDevices(context().options, found, &addresses);
    if (const JEXDevice* device = deviceAt(*found, address)) copy = std::make_unique<JEXDevice>(*device);
    updater.destroyDeviceList(&found);
  }
  enableItem(ui::kIdOk, true);

  // The address's status tells a printer that does not fit (which the search leaves out of its
  // list) from an address where nothing answered.
  if (typed.status == address_status::kWrongPrinter) {
    JEXError(context(), error_code::kWrongPrinterAtAddress).doModal();
  } else if (typed.status == address_status::kNoPrinter || copy == nullptr) {
    JEXError(context(), error_code::kNoPrinterAtAddress).doModal();
  } else {
    context().addedDevice = copy.get();
    context().addedDevices.push_back(std::move(copy));
    endDialog(ui::kResultOk);
  }
}

}  // namespace wizard
