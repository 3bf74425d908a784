// The device's firmware version text: the components the package holds (AIO, operator panel,
// flash scan), read from the device and joined with "|".
#include <optional>

#include "Common/JEXOptions.h"
#include "Updater/DeviceCommands.h"
#include "Updater/DeviceExchange.h"
#include "Updater/ISDUpdater.h"
#include "Updater/InformationReply.h"
#include "Updater/PackageConfig.h"
#include "Updater/UpdaterTrace.h"
#include "platform/Clock.h"

namespace {

constexpr int kAttempts = 3;
constexpr int kFlashScanPolls = 30;
constexpr size_t kFlashScanMinimumReply = 10;

void appendComponent(std::wstring& result, const std::wstring& component) {
  if (!result.empty()) result += L'|';
  result += component;
}

// The flash scan version, or none (after its message) when the device is busy or never gives it.
// Polling after the two preparation commands lets a device that was not ready catch up.
std::optional<std::wstring> readFlashScanVersion(IComTarget& target, JEXDevice& device, UpdaterTrace& trace) {
  if (sendCommand(target, &device, kStatusProbe).empty()) {
    trace.message(L"Printer Busy - Unable to read Flash Scan FW version from the device");
    return std::nullopt;
  }
  ReplyBytes reply = sendCommandEx(target, &device, kFlashScanVersionQuery);
  if (reply.size() < kFlashScanMinimumReply) {
    sendCommand(target, &device, kFlashScanPreparation1);
    sendCommand(target, &device, kFlashScanPreparation2);
    for (int poll = 0; poll < kFlashScanPolls; ++poll) {
      reply = sendCommandEx(target, &device, kFlashScanVersionQuery);
      platform::clock().sleep(1000);
      if (reply.size() >= kFlashScanMinimumReply) break;
    }
    if (reply.size() < kFlashScanMinimumReply) {
      trace.message(L"Unable to read Flash Scan FW version from the device");
      return std::nullopt;
    }
  }
  const std::wstring version = textUpToZero(reply);
  trace.message(L"Flash Scan Firmware version=" + version);
  return version;
}

}  // namespace

void ISDUpdater::getDeviceVersionString(JEXOptions* options, int32_t deviceIndex, std::wstring& version) {
  UpdaterTrace trace(L"ISDUpdater::getDeviceVersionString(): ");
  JEXDevice device;
  options->getDeviceAt(static_cast<uint32_t>(deviceIndex), device);
  version = readDeviceVersion(*options, device);
}

std::wstring ISDUpdater::readDeviceVersion(JEXOptions& options, JEXDevice& device) {
  UpdaterTrace trace(L"ISDUpdater::getDeviceVersionString(): ");
  std::wstring result;
  PackageConfig config(options);
  IComTarget& comm = target();
  if (!comm.verifyDevice(&device)) {
    trace.message(L"Unable to verify device");
    return result;
  }
  trace.message(L"Verifying device=" + device.getName());
  const bool wantAio = config.presentVersion(L"FirmwareVersion1").has_value();
  const bool wantPanel = config.presentVersion(L"FirmwareVersion2").has_value();
  const bool wantFlashScan = config.presentVersion(L"FirmwareVersion3").has_value();

  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    result.clear();
    bool good = true;
    const ReplyBytes reply = sendCommand(comm, &device, kInformationQuery);
    if (reply.empty()) {
      good = false;
    } else if (!isValidInformationReply(reply)) {
      trace.message(L"Invalid data returned");
      good = false;
    } else {
      const std::vector<std::wstring> tokens = informationTokens(reply);
      if (wantAio) {
        if (tokens.size() < 3) {
          trace.message(L"Failed to read AIO Firmware version!");
          good = false;
        } else {
          const std::wstring aio = deviceAioVersion(tokens[2]);
          trace.message(L"AIO Firmware version=" + aio);
          result += aio;
        }
      }
      if (wantPanel) {
        const DevicePanelVersion panel = devicePanelVersion(tokens);
        if (panel.shape == DevicePanelVersion::Shape::Missing) {
          trace.message(L"Failed to read Op Panel Firmware version!");
          good = false;
        } else {
          if (panel.shape == DevicePanelVersion::Shape::Shortened)
            trace.message(L"Op Panel Firmware version=" + panel.version);
          appendComponent(result, panel.version);
        }
      }
      if (wantFlashScan) {
        const std::optional<std::wstring> flashScan = readFlashScanVersion(comm, device, trace);
        if (flashScan) {
          appendComponent(result, *flashScan);
        } else {
          good = false;
        }
      }
      result = upperCased(result);
    }
    if (good) return result;
    trace.message(attempt < kAttempts
                      ? L"Unable to read FW version from the device.  Retrying\u2026"
                      : L"After 3 attempts the FW version was unable to be read from the device.");
  }
  return result;
}
