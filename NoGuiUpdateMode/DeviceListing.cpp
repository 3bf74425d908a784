#include "NoGuiUpdateMode/DeviceListing.h"

#include "Common/JEXOptions.h"
#include "NoGuiUpdateMode/Table.h"
#include "Updater/IUpdater.h"
#include "program/run/DeviceName.h"

namespace nogui {

void listDevices(JEXOptions& options, IUpdater& updater, Console& console, const std::wstring& packageVersion) {
  const int32_t count = options.getDevListSize();
  if (count == 0) {
    console.writeLine(L"No compatible device was found.");
    return;
  }
  std::vector<TableRow> rows;
  for (int32_t i = 0; i < count; ++i) {
    JEXDevice device;
    options.getDeviceAt(static_cast<uint32_t>(i), device);
    std::wstring version = device.getCurrVer();
    if (version.empty()) updater.getDeviceVersionString(&options, i, version);
    const bool newer = updater.isPackageNewerThanDevice(&options, i);
    rows.push_back({run::displayName(device),
                    device.getType() == device_type::kPort ? device.getPortName() : device.getIPAddress(),
                    version.empty() ? L"unknown" : version, packageVersion, newer ? L"yes" : L"no"});
  }
  console.writeLine(L"Compatible devices (nothing is updated):");
  printTable(console, {L"Device", L"Address", L"Firmware", L"Package", L"Package is newer"}, rows);
}

}  // namespace nogui
