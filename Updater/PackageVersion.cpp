// The package's firmware version text and its comparison with the device's.
#include <optional>

#include "Common/JEXOptions.h"
#include "Updater/DeviceText.h"
#include "Updater/ISDUpdater.h"
#include "Updater/PackageConfig.h"
#include "Updater/UpdaterTrace.h"
#include "Updater/VersionComparison.h"

// Builds the package's version from up to three components, AIO, operator panel and flash scan,
// joined by '|' in that order and then upper-cased. A key without a value adds nothing. The output
// is replaced, not appended to, so with no component present it ends empty.
void ISDUpdater::getPackageVersionString(JEXOptions* options, std::wstring& version) {
  UpdaterTrace trace(L"ISDUpdater::getPackageVersionString(): ");
  std::wstring result;
  PackageConfig config(*options);
  if (const std::optional<std::wstring> aio = config.presentVersion(L"FirmwareVersion1")) {
    trace.message(L"AIO Firmware version=" + *aio);
    result += *aio;
  }
  if (const std::optional<std::wstring> value = config.presentVersion(L"FirmwareVersion2")) {
    // The panel value is reformatted before use. Per the tests, "12.345678 9AXBC" becomes
    // "12.345678.9ABC", and the trace shows the reformatted text.
    const std::wstring panel = packagePanelVersion(*value);
    trace.message(L"Op Panel Firmware version=" + panel);
    // The separator goes in only after an earlier component, so a package with only
    // FirmwareVersion2=PNL.0123 yields "PNL.0123" with no leading '|'.
    if (!result.empty()) result += L'|';
    result += panel;
  }
  if (const std::optional<std::wstring> flashScan = config.presentVersion(L"FirmwareVersion3")) {
    trace.message(L"Flash Scan Firmware version=" + *flashScan);
    if (!result.empty()) result += L'|';
    result += *flashScan;
  }
  // Upper-casing is done once, on the joined text, so the trace messages above keep the
  // configuration's own case.
  version = upperCased(result);
}

// Returns false only for the Equal and DeviceNewer outcomes. Only those two set versionsMatch_;
// every other outcome leaves it as an earlier call left it, so callers must read it only after a
// false.
bool ISDUpdater::isPackageNewerThanDevice(JEXOptions* options, int32_t deviceIndex) {
  UpdaterTrace trace(L"ISDUpdater::isPackageNewerThanDevice(): ");
  std::wstring packageVersion;
  getPackageVersionString(options, packageVersion);
  trace.message(L"packageFWVersion=" + packageVersion);
  std::wstring deviceVersion;
  getDeviceVersionString(options, deviceIndex, deviceVersion);
  trace.message(L"deviceFWVersion=" + deviceVersion);
  // Records only whether the device gave any version text, so a caller can tell a silent device
  // from one at an older version.
  deviceAnswered_ = !deviceVersion.empty();

  switch (compareVersions(packageVersion, deviceVersion)) {
    // An empty device text, as from a device that does not answer, offers the update.
    case VersionOutcome::DeviceBlank:
      trace.message(L"deviceFWVersion is blank");
      return true;
    case VersionOutcome::Equal:
      trace.message(L"deviceFWVersion is equal to the packageFWVersion");
      versionsMatch_ = true;
      return false;
    case VersionOutcome::DeviceNewer:
      trace.message(L"deviceFWVersion is newer than the packageFWVersion");
      versionsMatch_ = false;
      return false;
    case VersionOutcome::TooShort:
      trace.message(L"A version component is too short to read its date and tie-break");
      trace.message(L"packageFWVersion is newer than the deviceFWVersion");
      return true;
    // For example, package "M612_V082511_00|PNL.0123" against a device reporting only
    // "M612_V082511_00" counts as newer.
    case VersionOutcome::PartCountsDiffer:
    case VersionOutcome::PackageNewer:
      break;
  }
  trace.message(L"packageFWVersion is newer than the deviceFWVersion");
  return true;
}
