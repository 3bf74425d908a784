#pragma once
// "-o json": the run as JSON lines on the standard output instead of the console text, one
// object per event, each with "event", "time" (platform/WallClock.h) and, where one applies, "device".
// The events and their fields are listed in the README. Status lines for scripts ("-e 1") are
// not written: every skipped device and entry has its own event here.
#include <cstdint>
#include <map>
#include <string>

#include "NoGuiUpdateMode/Console.h"
#include "NoGuiUpdateMode/JsonLine.h"
#include "NoGuiUpdateMode/RunReport.h"

class JEXOptions;

namespace nogui {

class JsonReport final : public RunReport {
 public:
  static constexpr uint32_t kProgressIntervalMs = 1000;

  JsonReport(Console& console, std::wstring packageVersion) : console_(console), packageVersion_(std::move(packageVersion)) {}

  // "run-start": the package, its model and the run's options.
  void runStarted(JEXOptions& options, const ModeOptions& mode, const std::wstring& model) override;
  // "run-end" at once.
  void noDeviceFound(int32_t result) override { runEnded(result, false); }
  // "device-found": each device of the options record's list, before any update.
  void devicesFound(JEXOptions& options, IUpdater& updater, bool listOnly) override;
  // "run-end": the run's result, the process's exit code and how many devices ended how.
  void runEnded(int32_t result, bool afterUpdates) override;

  void entryUnfit(const std::wstring& entry, const JEXDevice& device, int32_t status) override;
  void entryNotFound(const std::wstring& entry, int32_t code) override;
  void deviceSkipped(const run::PassDevice& device) override;
  void deviceStarting(const run::PassDevice& device) override;
  void deviceProgress(const run::PassDevice& device, int32_t percent) override;
  run::PassControl deviceFinished(const run::PassDevice& device, const run::DeviceUpdateEnd& end) override;
  void deviceConfirmedLate(const run::PassDevice& device, const run::DeviceUpdateEnd& end) override;
  void passStopped(const std::vector<JEXDevice>& notAttempted) override;

 private:
  struct Counts {
    int32_t updated = 0;
    int32_t failed = 0;
    int32_t skipped = 0;
    int32_t notFound = 0;
    int32_t notAttempted = 0;
  };
  struct Running {
    uint32_t startTick = 0;
    uint32_t lastProgressTick = 0;
  };

  JsonLine event(const char* name) const;
  JsonLine deviceEvent(const char* name, const std::wstring& device) const;
  void emit(const JsonLine& line);

  Console& console_;
  std::wstring packageVersion_;
  std::map<int32_t, Running> running_;
  Counts counts_;
};

}  // namespace nogui
