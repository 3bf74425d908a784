#pragma once
// How the non-interactive mode shows a run: the run library's reports as console lines (device
// headings, progress, outcomes), status lines for scripts through the status messenger, and the
// summary table at the end. Devices updated one after another get a heading and a progress bar
// each; devices updated at once share a FleetDisplay.
#include <memory>
#include <string>
#include <vector>

#include "NoGuiUpdateMode/Console.h"
#include "NoGuiUpdateMode/FleetDisplay.h"
#include "NoGuiUpdateMode/ProgressDisplay.h"
#include "NoGuiUpdateMode/RunReport.h"

class StatusMessenger;

namespace nogui {

class ConsoleReport final : public RunReport {
 public:
  // `messenger`: null unless status lines were asked for ("-e 1"). `fleet`: null unless devices
  // are updated at once.
  ConsoleReport(Console& console, StatusMessenger* messenger, std::wstring packageVersion, FleetDisplay* fleet = nullptr)
      : console_(console), messenger_(messenger), packageVersion_(std::move(packageVersion)), fleet_(fleet) {}

  void searchStarted(bool forEntries) override;
  void entryUnfit(const std::wstring& entry, const JEXDevice& device, int32_t status) override;
  void entryNotFound(const std::wstring& entry, int32_t code) override;
  void statusLineWanted(const std::wstring& device, int32_t code) override;
  void deviceSkipped(const run::PassDevice& device) override;
  void deviceStarting(const run::PassDevice& device) override;
  void deviceProgress(const run::PassDevice& device, int32_t percent) override;
  run::PassControl deviceFinished(const run::PassDevice& device, const run::DeviceUpdateEnd& end) override;
  void deviceConfirmedLate(const run::PassDevice& device, const run::DeviceUpdateEnd& end) override;
  void passStopped(const std::vector<JEXDevice>& notAttempted) override;

  void runStarted(JEXOptions& options, const ModeOptions& mode, const std::wstring& model) override;
  void noDeviceFound(int32_t result) override;
  // Lists them (and their firmware against the package's) for "-l 1".
  void devicesFound(JEXOptions& options, IUpdater& updater, bool listOnly) override;
  void lateCheckWaiting(size_t devices, uint32_t waitMs) override;
  // After updates: the summary table.
  void runEnded(int32_t result, bool afterUpdates) override;

 private:
  struct Outcome {
    std::wstring device;
    std::wstring oldVersion;
    std::wstring newVersion;
    std::wstring outcome;
    // Where the row goes: entries first, then the devices in list order (devices updated at
    // once end in any order), then those not attempted.
    int32_t order = -1;
  };

  // The table of every device and entry of the run, and how each ended; nothing when there is none.
  void printSummary();
  void announce(const run::PassDevice& device, const std::wstring& version);
  std::wstring versions(const std::wstring& version) const;

  Console& console_;
  StatusMessenger* messenger_;
  std::wstring packageVersion_;
  FleetDisplay* fleet_;
  std::unique_ptr<ProgressDisplay> progress_;
  std::vector<Outcome> outcomes_;
};

}  // namespace nogui
