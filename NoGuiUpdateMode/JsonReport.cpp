#include "NoGuiUpdateMode/JsonReport.h"

#include "Common/JEXOptions.h"
#include "Common/ResultCodes.h"
#include "NoGuiUpdateMode/Verdicts.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/WallClock.h"
#include "program/status/StatusMessenger.h"
#include "program/run/DeviceName.h"

namespace nogui {

namespace {

std::optional<std::wstring> known(const std::wstring& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

JsonLine JsonReport::event(const char* name) const {
  JsonLine line;
  line.text("event", platform::fromUtf8(name)).text("time", platform::utcTimestampNow());
  return line;
}

JsonLine JsonReport::deviceEvent(const char* name, const std::wstring& device) const {
  return event(name).text("device", device);
}

void JsonReport::emit(const JsonLine& line) { console_.writeLine(platform::fromUtf8(line.str())); }

void JsonReport::runStarted(JEXOptions& options, const ModeOptions& mode, const std::wstring& model) {
  JsonLine settings;
  settings.number("parallel", mode.parallel)
      .flag("force", options.getForceMode())
      .number("graceSeconds", mode.graceSeconds)
      .flag("listOnly", options.getListFlag());
  std::wstring entries;
  for (const std::wstring& entry : options.getDeviceList()) entries += (entries.empty() ? L"" : L",") + entry;
  settings.text("devices", known(entries));
  emit(event("run-start").text("package", known(packageVersion_)).text("model", known(model)).object("options", settings));
}

void JsonReport::devicesFound(JEXOptions& options, IUpdater&, bool) {
  for (int32_t i = 0; i < options.getDevListSize(); ++i) {
    JEXDevice device;
    if (options.getDeviceAt(static_cast<uint32_t>(i), device) != 0) continue;
    emit(deviceEvent("device-found", run::displayName(device))
             .number("index", i)
             .text("name", device.getName())
             .text("address", known(device.getIPAddress()))
             .text("port", known(device.getPortName()))
             .text("version", known(device.getCurrVer())));
  }
}

void JsonReport::runEnded(int32_t result, bool) {
  const int exitCode = result == result::kSuccess ? exit_code::kSuccess : exit_code::forResult(result);
  JsonLine counts;
  counts.number("updated", counts_.updated)
      .number("failed", counts_.failed)
      .number("skipped", counts_.skipped)
      .number("notFound", counts_.notFound)
      .number("notAttempted", counts_.notAttempted);
  emit(event("run-end").number("result", result).number("exitCode", exitCode).object("counts", counts));
}

void JsonReport::entryUnfit(const std::wstring& entry, const JEXDevice& device, int32_t status) {
  ++counts_.notFound;
  const int32_t code = device.getType() == device_type::kNetworkAddress ? result::kNetworkDeviceUnfit : result::kDeviceUnfit;
  emit(deviceEvent("device-outcome", entry)
           .number("result", code)
           .text("outcome", std::wstring(L"Does not fit the package"))
           .text("oldVersion", known(device.getCurrVer()))
           .text("newVersion", known(device.getCurrVer()))
           .seconds("seconds", 0)
           .text("error", unfitText(status))
           .text("cause", unfitText(status)));
}

void JsonReport::entryNotFound(const std::wstring& entry, int32_t code) {
  ++counts_.notFound;
  emit(deviceEvent("device-outcome", entry)
           .number("result", code == status_code::kNoSuchName ? result::kNameNotFound : result::kAddressNotFound)
           .text("outcome", std::wstring(L"Not found"))
           .text("oldVersion", std::nullopt)
           .text("newVersion", std::nullopt)
           .seconds("seconds", 0)
           .text("error", notFoundText(code))
           .text("cause", notFoundText(code)));
}

void JsonReport::deviceSkipped(const run::PassDevice& device) {
  ++counts_.skipped;
  emit(deviceEvent("device-outcome", device.shownName)
           .number("result", result::kAlreadyUpToDate)
           .text("outcome", std::wstring(L"Up to date, not updated"))
           .text("oldVersion", known(device.oldVersion))
           .text("newVersion", known(device.oldVersion))
           .seconds("seconds", 0)
           .text("error", std::nullopt)
           .text("cause", std::nullopt));
}

void JsonReport::deviceStarting(const run::PassDevice& device) {
  const uint32_t now = platform::clock().tickCount();
  running_[device.index] = Running{now, now};
  emit(deviceEvent("device-start", device.shownName).number("index", device.index).text("oldVersion", known(device.oldVersion)));
}

void JsonReport::deviceProgress(const run::PassDevice& device, int32_t percent) {
  auto found = running_.find(device.index);
  if (found == running_.end()) return;
  const uint32_t now = platform::clock().tickCount();
  if (now - found->second.lastProgressTick < kProgressIntervalMs) return;
  found->second.lastProgressTick = now;
  emit(deviceEvent("progress", device.shownName).number("percent", percent));
}

run::PassControl JsonReport::deviceFinished(const run::PassDevice& device, const run::DeviceUpdateEnd& end) {
  uint32_t elapsed = 0;
  if (auto found = running_.find(device.index); found != running_.end()) {
    elapsed = platform::clock().tickCount() - found->second.startTick;
    running_.erase(found);
  }
  const bool updated = end.result == result::kSuccess;
  ++(updated ? counts_.updated : counts_.failed);
  const Verdict verdict = verdictFor(end);
  // Nothing was sent to a device whose revision was refused or that did not answer.
  const std::optional<std::wstring> newVersion = updated ? known(packageVersion_)
                                                 : end.result == result::kLastDeviceFailed ? std::nullopt
                                                                                           : known(device.oldVersion);
  emit(deviceEvent("device-outcome", device.shownName)
           .number("result", end.result)
           .text("outcome", verdict.outcome)
           .text("oldVersion", known(device.oldVersion))
           .text("newVersion", newVersion)
           .seconds("seconds", elapsed)
           .text("error", updated ? std::nullopt : std::optional<std::wstring>(verdict.line))
           .text("cause", known(verdict.cause)));
  return run::PassControl::kContinue;
}

void JsonReport::deviceConfirmedLate(const run::PassDevice& device, const run::DeviceUpdateEnd& end) {
  ++counts_.updated;
  --counts_.failed;
  emit(deviceEvent("device-outcome", device.shownName)
           .number("result", end.result)
           .text("outcome", std::wstring(L"Updated (confirmed late)"))
           .text("oldVersion", known(device.oldVersion))
           .text("newVersion", known(packageVersion_))
           .seconds("seconds", 0)
           .text("error", std::nullopt)
           .text("cause", std::nullopt));
}

void JsonReport::passStopped(const std::vector<JEXDevice>& notAttempted) {
  for (const JEXDevice& device : notAttempted) {
    ++counts_.notAttempted;
    emit(deviceEvent("device-outcome", run::displayName(device))
             .number("result", result::kLastDeviceFailed)
             .text("outcome", std::wstring(L"Not attempted (interrupted)"))
             .text("oldVersion", known(device.getCurrVer()))
             .text("newVersion", known(device.getCurrVer()))
             .seconds("seconds", 0)
             .text("error", std::wstring(L"the run was interrupted before this device"))
             .text("cause", std::wstring(L"interrupted")));
  }
}

}  // namespace nogui
