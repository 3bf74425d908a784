// update: brings one device to the package's firmware by the package's update sequence, waits
// for the device's restarts, and confirms the new version.
#include <cmath>
#include <optional>

#include "Common/JEXOptions.h"
#include "Updater/DeviceCommands.h"
#include "Updater/DeviceExchange.h"
#include "Updater/ISDUpdater.h"
#include "Updater/PackageConfig.h"
#include "Updater/RunClock.h"
#include "Updater/UpdateCause.h"
#include "Updater/UpdateSequence.h"
#include "Updater/UpdaterTrace.h"

namespace {

// Result codes that update returns. These are separate from the update_cause values, even where
// the names match.
constexpr int32_t kDone = 0;
constexpr int32_t kFailed = 9;
constexpr int32_t kRevisionMismatch = 12;
constexpr int32_t kNoAnswer = 13;

// Half-second polling gives two device checks per second during a restart wait.
constexpr uint32_t kRestartPollMs = 500;
constexpr uint32_t kWaitTurnMs = 2000;
// Reported once the device is no longer behind the package; tick itself never reports 100 or more.
constexpr int32_t kConfirmedPercent = 99;

// Read from the package configuration in seconds, except retries, which is a count. flashTimeout
// is the deadline for the whole run from its start and also the divisor of the progress
// percentage.
struct Timers {
  int32_t flashTimeout = 0;
  int32_t bootTimeout = 0;
  int32_t retryTimeout = 0;
  int32_t retries = 0;
};

// The character after the first "_" (the first character without "_"); none when the text
// ends before it.
std::optional<wchar_t> sprCharacter(const std::wstring& version) {
  // For example, "M612_V010111_00" gives 'V'. Text without '_' gives its first character, and
  // "ABC_" or an empty text gives none.
  const size_t underscore = version.find(L'_');
  const size_t position = underscore == std::wstring::npos ? 0 : underscore + 1;
  if (position >= version.size()) return std::nullopt;
  return version[position];
}

// One object per update call. It holds the run's clock and start second, the package
// configuration, a copy of the device, and the cause that update copies out afterwards.
class UpdateRun {
 public:
  UpdateRun(ISDUpdater& updater, IComTarget& target, JEXOptions& options, int32_t deviceIndex,
            ProgressCallback progress, UpdaterTrace& trace)
      : updater_(updater),
        target_(target),
        options_(options),
        deviceIndex_(deviceIndex),
        progress_(progress),
        trace_(trace),
        start_(clock_.nowSeconds()),
        config_(options) {
    // Copies the device at deviceIndex_; every call to the target passes this copy.
    options_.getDeviceAt(static_cast<uint32_t>(deviceIndex_), device_);
  }

  // The order matters: verify, SPR check, timers, first progress tick, status probe, sequence
  // items, final restart wait, boot wait, confirmation. Nothing is sent to the device before the
  // verify, and no file or command goes out before the status probe.
  int32_t run(bool skipSprCheck) {
    // A device that does not answer gets nothing sent and returns 13.
    if (!target_.verifyDevice(&device_)) {
      return finish(kNoAnswer, L"Unable to verify device - Communication Error", update_cause::kNoAnswer);
    }
    if (!skipSprCheck) {
      // Per the tests, "FALSE", "false" and "true" all read as switch values. A missing key fails
      // the run before any timer is read.
      const std::optional<bool> checkSpr = config_.switchValue(L"CheckSpr");
      if (!checkSpr) return finish(kFailed, L"No value for CheckSpr in the package configuration", update_cause::kConfiguration);
      if (*checkSpr) {
        const int32_t result = checkSprCode();
        if (result != kDone) return result;
      }
    }
    // Timer keys are read only after the SPR check, so that check can query the device even when a
    // timer is missing.
    if (const std::optional<std::wstring> missing = readTimers()) {
      return finish(kFailed, L"No value for " + *missing + L" in the package configuration", update_cause::kConfiguration);
    }
    // Per the tests, non-numeric text such as "abc" fails here rather than as a missing value.
    // This check also keeps tick's division by flashTimeout nonzero before its first call below.
    if (timers_.flashTimeout <= 0) return finish(kFailed, L"FlashTimeout must be greater than 0", update_cause::kConfiguration);
    // Elapsed time is still 0 here, so the first report is 0 even when the status probe then
    // fails.
    tick();
    if (sendCommand(target_, &device_, kStatusProbe).empty()) {
      return finish(kFailed, L"Printer Busy - Update Failed!", update_cause::kBusy);
    }

    // Steps follow the key order of the UpdateSequence section. Per the tests, keys such as
    // "1Files" or "03files" read as None and are skipped, and a step's values are gathered from
    // every section that has that key.
    for (const std::wstring& step : config_.sectionKeys(L"UpdateSequence")) {
      const StepType type = stepTypeOf(step);
      if (type == StepType::None) continue;
      for (const std::wstring& item : config_.values(step)) {
        // The first item that fails ends the run with its result.
        const int32_t result = runItem(type, item);
        if (result != kDone) return result;
      }
    }

    // This wait runs even with no steps. Its outcome later picks the failure cause, and the boot
    // wait follows only a restart that was seen.
    finalRestartSeen_ = waitForRestart();
    if (finalRestartSeen_) {
      trace_.message(L"Boot Timeout.");
      waitSeconds(timers_.bootTimeout);
    }
    return confirm();
  }

  // Why the run ended as it did (UpdateCause.h), with its detail.
  int32_t cause() const { return cause_; }
  int32_t causeDetail() const { return causeDetail_; }

 private:
  // Every exit of the run goes through here so that the trace line and the cause are set together.
  // The cause defaults to kUnknown, which a success keeps.
  int32_t finish(int32_t result, const std::wstring& text, int32_t cause = update_cause::kUnknown, int32_t detail = 0) {
    trace_.message(text);
    cause_ = cause;
    causeDetail_ = detail;
    // A firmware file that did not get through explains whatever failed after it.
    if (result == kFailed && fileResult_ != 0) {
      cause_ = update_cause::kFileNotSent;
      causeDetail_ = fileResult_;
    }
    return result;
  }

  // The first reading compares the character after '_' in the device's version and the package's,
  // and a match needs one query. Otherwise a second reading is taken. Its text up to the first '|'
  // and then up to the first '-' is upper-cased and must equal an SprList entry; for example,
  // "spr7-x_W010111_00" gives "SPR7", which matches "spr7".
  int32_t checkSprCode() {
    trace_.message(L"CheckSpr=TRUE");
    const std::wstring deviceVersion = updater_.readDeviceVersion(options_, device_);
    std::wstring packageVersion;
    updater_.getPackageVersionString(&options_, packageVersion);
    const std::optional<wchar_t> deviceRevision = sprCharacter(deviceVersion);
    const std::optional<wchar_t> packageRevision = sprCharacter(packageVersion);
    // Both characters must exist, so an empty device reading always goes on to the second reading.
    if (deviceRevision && packageRevision && *deviceRevision == *packageRevision) return kDone;

    const std::wstring secondReading = updater_.readDeviceVersion(options_, device_);
    if (secondReading.empty()) return finish(kFailed, L"Unable to read the SPR code from the device", update_cause::kNoAnswer);
    // find returns npos when there is no '|', and substr then keeps the whole text.
    const std::wstring firstComponent = secondReading.substr(0, secondReading.find(L'|'));
    // Entries are upper-cased as well, so the list match ignores case. An empty list never
    // matches.
    const std::wstring sprCode = upperCased(firstComponent.substr(0, firstComponent.find(L'-')));
    for (const std::wstring& accepted : config_.values(L"SprList")) {
      if (upperCased(accepted) == sprCode) return kDone;
    }
    return finish(kRevisionMismatch, L"Revision Mismatch", update_cause::kRevisionRefused);
  }

  // The name of the first timing key without a value, or none when all four were read.
  std::optional<std::wstring> readTimers() {
    // Keys are read in this order and the first missing one is named. Values read before it stay
    // stored.
    const std::pair<const wchar_t*, int32_t*> keys[] = {{L"FlashTimeout", &timers_.flashTimeout},
                                                        {L"BootTimeout", &timers_.bootTimeout},
                                                        {L"RetryTimeout", &timers_.retryTimeout},
                                                        {L"Retries", &timers_.retries}};
    for (const auto& [key, value] : keys) {
      const std::optional<int32_t> number = config_.number(key);
      if (!number) return key;
      *value = *number;
    }
    return std::nullopt;
  }

  // Each item ends with its own delay.
  int32_t runItem(StepType type, const std::wstring& text) {
    SequenceItem item;
    switch (type) {
      case StepType::Files:
        item = parseFilesOrExecItem(text);
        // The confirmation decides whether flashing worked; a failed send only explains a failure.
        if (const int32_t sent = target_.sendFile(&device_, options_.getPackagePath() + item.action); sent != 0) {
          fileResult_ = sent;
        }
        trace_.message(L"File Sent=" + item.action);
        break;
      case StepType::Exec:
        item = parseFilesOrExecItem(text);
        // Only actions that execWaitsForRestart accepts wait here. A failed wait records the cause
        // with flashTimeout as its detail.
        if (execWaitsForRestart(item.action) && !waitForRestart()) {
          return finish(kFailed, L"Device did not POR.", update_cause::kNoRestart, timers_.flashTimeout);
        }
        break;
      case StepType::Cmds: {
        item = parseCmdsItem(text);
        const ReplyBytes reply = sendCommandEx(target_, &device_, item.action);
        trace_.message(L"Cmd Sent=" + item.action);
        // Per the tests, expected text such as "POR" or an empty text is not examined. Otherwise
        // the reply's hex text must appear within the expected text, so a reply matching any
        // listed value passes.
        if (examinesReply(item.expected)) {
          if (reply.empty()) return finish(kFailed, L"No Response", update_cause::kNoReply);
          const std::wstring replyText = hexText(reply);
          if (item.expected.find(replyText) == std::wstring::npos)
            return finish(kFailed, L"Invalid Response=" + replyText, update_cause::kWrongReply);
          tick();
        }
        break;
      }
      case StepType::None:
        return kDone;
    }
    // Through waitSeconds, so a 3-second delay takes 4 seconds and a 1-second delay takes 2.
    waitSeconds(item.delaySeconds);
    return kDone;
  }

  // A restart shows as the device first not answering and then answering again. The wait is
  // bounded by the time allowed for the whole update, not by the step.
  bool waitForRestart() {
    // The deadline is counted from the run's start, so a wait late in the run gets little time,
    // and one that starts past the deadline returns false at once.
    const int64_t deadline = start_ + timers_.flashTimeout;
    bool restarted = false;
    trace_.message(L"Waiting for device to POR...");
    // A device that never stops answering only sleeps and ticks here until the deadline and
    // returns false. A restart finished before the wait began is therefore not seen.
    if (clock_.nowSeconds() >= deadline) return false;
    for (;;) {
      if (restarted) return true;
      if (!target_.verifyDevice(&device_)) {
        // Once the device stops answering, it is polled every half second until it answers again
        // or the deadline passes.
        while (clock_.nowSeconds() < deadline) {
          clock_.sleep(kRestartPollMs);
          tick();
          if (target_.verifyDevice(&device_)) {
            trace_.message(L"Device has PORed.");
            restarted = true;
            break;
          }
        }
      }
      // After a restart this adds one more half-second turn, and the next pass returns true even
      // if the deadline has arrived.
      clock_.sleep(kRestartPollMs);
      tick();
      if (clock_.nowSeconds() >= deadline) return restarted;
    }
  }

  // Waits in 2-second turns, so every wait is in effect rounded up to an even number of seconds.
  void waitSeconds(int32_t seconds) {
    // The end is fixed from the whole-second clock at the start. From 30.5 s with 40 s, the end is
    // 70, and turns end once the clock shows 70 (at 70.5 s). A zero or negative count does not
    // wait.
    const int64_t end = clock_.nowSeconds() + seconds;
    while (clock_.nowSeconds() < end) {
      clock_.sleep(kWaitTurnMs);
      tick();
    }
  }

  // Does nothing without a callback.
  void tick() {
    if (progress_ == nullptr) return;
    const int64_t elapsed = clock_.nowSeconds() - start_;
    // For example, 70 s elapsed of a 145 s FlashTimeout gives 48.27, which rounds up to 49. Once
    // elapsed time reaches FlashTimeout, nothing more is reported.
    const float share = static_cast<float>(elapsed * 100) / static_cast<float>(timers_.flashTimeout);
    const auto percent = static_cast<int64_t>(std::ceil(share));
    if (percent < 100) progress_(static_cast<int32_t>(percent));
  }

  // Asks whether the package is still newer than the device; on "no", reports 99 and tells
  // whether the device is at the package's level (rather than newer).
  std::optional<bool> deviceTookPackage() {
    // A blank device version counts as "package newer" and gives none here.
    const bool newer = updater_.isPackageNewerThanDevice(&options_, deviceIndex_);
    // Kept across calls, so one answer during the confirmation is enough.
    answeredConfirmation_ = answeredConfirmation_ || updater_.deviceAnswered();
    if (newer) return std::nullopt;
    if (progress_ != nullptr) progress_(kConfirmedPercent);
    return updater_.versionsMatch();
  }

  // The first check alone ends the run when the device is level or newer. Retries then complete
  // only on an exact match; a newer device found on a retry is treated as not yet updated.
  int32_t confirm() {
    const std::optional<bool> first = deviceTookPackage();
    if (first) {
      return *first ? finish(kDone, L"Update completed!") : finish(kFailed, L"Update Failed!", update_cause::kNewerVersion);
    }
    for (int32_t retry = 1; retry <= timers_.retries; ++retry) {
      trace_.message(L"Retry Timeout.");
      waitSeconds(timers_.retryTimeout);
      const std::optional<bool> again = deviceTookPackage();
      if (again && *again) return finish(kDone, L"Update completed!");
      trace_.message(L"Unable to verify FW Version from the Device...Trying Again.");
    }
    // A device that was not seen back after its last restart may not have answered at all.
    if (!finalRestartSeen_) return finish(kFailed, L"Update Failed!", update_cause::kNotBack, timers_.flashTimeout);
    if (!answeredConfirmation_) return finish(kFailed, L"Update Failed!", update_cause::kStoppedAnswering);
    // The detail is the number of questions asked. With Retries=6 that is 7.
    return finish(kFailed, L"Update Failed!", update_cause::kOldVersion, timers_.retries + 1);
  }

  ISDUpdater& updater_;
  IComTarget& target_;
  JEXOptions& options_;
  int32_t deviceIndex_;
  ProgressCallback progress_;
  UpdaterTrace& trace_;
  // Must stay declared before start_, which the initializer list reads from clock_.nowSeconds().
  RunClock clock_;
  int64_t start_;
  PackageConfig config_;
  JEXDevice device_;
  Timers timers_;
  bool finalRestartSeen_ = false;
  // Whether the device gave its version to any question of the confirmation.
  bool answeredConfirmation_ = false;
  // The last nonzero sendFile result, or 0 when every send returned 0.
  int32_t fileResult_ = 0;
  int32_t cause_ = update_cause::kUnknown;
  int32_t causeDetail_ = 0;
};

}  // namespace

// Each call builds a fresh run, and afterwards overwrites the last cause and detail that the
// pass-through query reports.
int32_t ISDUpdater::update(JEXOptions* options, int32_t deviceIndex, ProgressCallback progress, bool skipSprCheck) {
  UpdaterTrace trace(L"ISDUpdater::update(): ");
  UpdateRun run(*this, target(), *options, deviceIndex, progress, trace);
  const int32_t result = run.run(skipSprCheck);
  lastCause_ = run.cause();
  lastCauseDetail_ = run.causeDetail();
  return result;
}
