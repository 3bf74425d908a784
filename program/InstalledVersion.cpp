#include "program/InstalledVersion.h"

#include <algorithm>

#include "Common/CIniReader.h"
#include "Common/JEXOptions.h"
#include "platform/Registry.h"

void storeInstalledVersion(JEXOptions* options, std::wstring version) {
  const int32_t count = options->getDevListSize();
  bool updated = false;
  for (int32_t i = 0; i < count && !updated; ++i) {
    JEXDevice device;
    options->getDeviceAt(static_cast<uint32_t>(i), device);
    updated = device.getUpdateStatus() == 1;
  }
  if (!updated) return;

  CIniReader config;
  config.setINIFileName(options->getConfigIniPath());
  const std::vector<std::wstring>& models = config.getKeyValue(L"DriverModelName");
  std::wstring valueName = models.empty() ? std::wstring() : models.front();
  std::replace(valueName.begin(), valueName.end(), L' ', L'_');

  const std::vector<std::wstring>& vendors = config.getKeyValue(L"Vendor");
  if (vendors.empty()) return;
  const std::wstring& vendor = vendors.front();
  const wchar_t* key = vendor == L"Talvern" ? L"Software\\TalvernInkjet\\JEX"
                       : vendor == L"Vosk"  ? L"Software\\VoskInkjet\\JEX"
                                            : nullptr;
  if (key == nullptr) return;
  platform::Registry().setValue(key, valueName, platform::RegValue::string(version));
}
