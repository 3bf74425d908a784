#pragma once
// An observer that writes down what the run reports, one readable line per report:
//   "search entries" / "search all", "unfit ENTRY STATUS", "not found ENTRY CODE",
//   "status DEVICE CODE", "skipped DEVICE", "starting DEVICE OLD-VERSION",
//   "progress DEVICE PERCENT", "finished DEVICE RESULT", "confirmed late DEVICE RESULT",
//   "stopped DEVICE...".
#include <functional>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "program/run/RunObserver.h"

namespace run_testing {

class RecordingObserver final : public run::RunObserver {
 public:
  std::vector<std::string> events;
  // Asked after each finished device; continues when not set.
  std::function<run::PassControl(const run::PassDevice&, const run::DeviceUpdateEnd&)> afterDevice;

  void searchStarted(bool forEntries) override { add(forEntries ? "search entries" : "search all"); }
  void entryUnfit(const std::wstring& entry, const JEXDevice&, int32_t status) override {
    add("unfit " + text(entry) + " " + std::to_string(status));
  }
  void entryNotFound(const std::wstring& entry, int32_t code) override {
    add("not found " + text(entry) + " " + std::to_string(code));
  }
  void statusLineWanted(const std::wstring& device, int32_t code) override {
    add("status " + text(device) + " " + std::to_string(code));
  }
  void deviceSkipped(const run::PassDevice& device) override { add("skipped " + text(device.shownName)); }
  void deviceStarting(const run::PassDevice& device) override {
    add("starting " + text(device.shownName) + " " + text(device.oldVersion));
  }
  void deviceProgress(const run::PassDevice& device, int32_t percent) override {
    add("progress " + text(device.shownName) + " " + std::to_string(percent));
  }
  run::PassControl deviceFinished(const run::PassDevice& device, const run::DeviceUpdateEnd& end) override {
    add("finished " + text(device.shownName) + " " + std::to_string(end.result));
    return afterDevice ? afterDevice(device, end) : run::PassControl::kContinue;
  }
  void deviceConfirmedLate(const run::PassDevice& device, const run::DeviceUpdateEnd& end) override {
    add("confirmed late " + text(device.shownName) + " " + std::to_string(end.result));
  }
  void passStopped(const std::vector<JEXDevice>& notAttempted) override {
    std::string line = "stopped";
    for (const JEXDevice& device : notAttempted) line += " " + text(device.getName());
    add(line);
  }

  // The events that start with `prefix`.
  std::vector<std::string> with(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& event : events) {
      if (event.rfind(prefix, 0) == 0) found.push_back(event);
    }
    return found;
  }

 private:
  static std::string text(const std::wstring& wide) { return platform::toUtf8(wide); }
  void add(std::string event) { events.push_back(std::move(event)); }
};

}  // namespace run_testing
