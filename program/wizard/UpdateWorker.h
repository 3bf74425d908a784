#pragma once
// One device's update on a worker thread while the status dialog shows its progress. The worker
// asks the user through the error dialogs (run on the GUI thread for it, while the status dialog
// stays open), and only then reports 100 percent, which closes the status dialog.
//
// Exit codes: result::kSuccess (updated), result::kCommunicationError (the verification error
// dialog ended with neither button: the pass counts the device as updated),
// result::kLastDeviceFailed (failed, or the user gave up), result::kTryDeviceAgain.
#include <cstdint>

class IUpdater;
class JEXOptions;

namespace wizard {

struct WizardContext;

struct UpdateRequest {
  JEXOptions* options = nullptr;
  IUpdater* updater = nullptr;
  int32_t index = 0;  // in the options record's device list
  WizardContext* context = nullptr;
};

// What the updater said, for the run's record.
struct UpdateOutcome {
  int32_t updateResult = 0;  // of the last update call
  int32_t cause = 0;
  int32_t causeDetail = 0;
};

int32_t updateWorker(const UpdateRequest& request, UpdateOutcome& outcome);

}  // namespace wizard
