/*
 * Shows one device's update progress by polling the context's updateProgress, which another thread
 * writes, once at the start and then every second. A close request only changes the text and sets
 * a flag. The dialog ends itself once progress reaches 100, with the closed result if a close was
 * asked for in the meantime.
 */
#include "program/wizard/JEXStatus.h"

#include "Common/JEXDevice.h"
#include "Common/JEXOptions.h"
#include "program/wizard/DialogResources.h"
#include "program/wizard/WizardContext.h"
#include "program/run/DeviceName.h"
#include "ui/ProgressBar.h"
#include "ui/Window.h"

namespace wizard {
namespace {

constexpr uint32_t kHeadingText = 1016;
constexpr uint32_t kDeviceText = 1017;
constexpr uint32_t kText = 1043;
constexpr uint32_t kClosesWhenFinishedText = 1076;

// The poll, and the one message that shows the progress at once.
constexpr uint32_t kPollTimer = 1;
constexpr uint32_t kFirstPoll = 0;
constexpr uint32_t kPollPeriodMs = 1000;
constexpr int32_t kComplete = 100;

}  // namespace

JEXStatus::JEXStatus(WizardContext& context) : JEXDialog(context, dialog_template::kStatus) {
  // Resets the shared progress before the dialog opens, so a 100 left over from the previous
  // device cannot end this dialog at its first poll.
  context.updateProgress = 0;
}

bool JEXStatus::onInitDialog() {
  JEXDevice device;
  context().options->getDeviceAt(static_cast<uint32_t>(context().currentIndex), device);
  initializeFrame();
  setItemString(control::kHeading, kHeadingText);
  setHeadingFont(control::kHeading, false);
  setItemText(control::kText1, loadString(kDeviceText) + L" " + run::displayName(device));
  setItemString(control::kText2, kText);
  if (ui::ProgressBar* bar = progressBar()) {
    bar->setRange(0, kComplete);
    bar->setPosition(context().updateProgress);
  }
  setTimer(kPollTimer, kPollPeriodMs);
  // Polls immediately, so progress that is already 100 ends the dialog without waiting a second.
  sendTimer(kFirstPoll);
  return true;
}

void JEXStatus::onClose() {
  // Later close requests change nothing; the flag only decides the result once progress reaches
  // 100.
  if (closeRequested_) return;
  closeRequested_ = true;
  setItemString(control::kText2, kClosesWhenFinishedText);
}

void JEXStatus::onTimer(uint32_t) {
  const int32_t progress = context().updateProgress;
  if (ui::ProgressBar* bar = progressBar()) bar->setPosition(progress);
  if (progress >= kComplete) {
    // Also after the first message, which is no timer of its own: the poll ends with the dialog.
    killTimer(kPollTimer);
    endDialog(closeRequested_ ? ui::kResultClosed : ui::kResultOk);
  }
}

ui::ProgressBar* JEXStatus::progressBar() const {
  return window() != nullptr ? window()->progressBar(control::kProgress) : nullptr;
}

}  // namespace wizard
