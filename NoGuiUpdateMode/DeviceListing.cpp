#include "NoGuiUpdateMode/DeviceListing.h"

#include "Common/JEXOptions.h"
#include "NoGuiUpdateMode/DeviceSelection.h"
#include "NoGuiUpdateMode/Table.h"
#include "Updater/IUpdater.h"

namespace nogui {

void listDevices(Run& run) {
  const int32_t count = run.options.getDevListSize();
  if (count == 0) {
    run.console.writeLine(L"No compatible device was found.");
    return;
  }
  std::vector<TableRow> rows;
  for (int32_t i = 0; i < count; ++i) {
    JEXDevice device;
    run.options.getDeviceAt(static_cast<uint32_t>(i), device);
    std::wstring version = device.getCurrVer();
    if (version.empty()) run.updater.getDeviceVersionString(&run.options, i, version);
    const bool newer = run.updater.isPackageNewerThanDevice(&run.options, i);
    rows.push_back({displayName(device), device.getType() == 4 ? device.getPortName() : device.getIPAddress(),
                    version.empty() ? L"unknown" : version, run.packageVersion, newer ? L"yes" : L"no"});
  }
  run.console.writeLine(L"Compatible devices (nothing is updated):");
  printTable(run.console, {L"Device", L"Address", L"Firmware", L"Package", L"Package is newer"}, rows);
}

}  // namespace nogui
