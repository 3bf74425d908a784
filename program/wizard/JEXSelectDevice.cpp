/*
 * Lets the user pick which devices to update. When the context has no devices yet, it plays a
 * searching clip and a one-second timer waits until some are published or the time limit runs out.
 * The list then shows a snapshot of the context's devices. shown_, flags_ and the list rows all
 * share one index, which is the position handed back. Clicks toggle a device's flag, and the row
 * states are rewritten from the flags. The dialog can restart the search with a search object it
 * owns, or append a device added through the address dialog.
 */
#include "program/wizard/JEXSelectDevice.h"

#include <string>

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "platform/Text.h"
#include "program/wizard/EnumerationWorker.h"
#include "program/wizard/JEXSelectIP.h"
#include "program/wizard/WizardContext.h"
#include "ui/AnimationControl.h"
#include "ui/ListView.h"
#include "ui/Window.h"
#include "ui/Styles.h"

namespace wizard {

namespace {

// Strings of the language library.
constexpr uint32_t kHeadingString = 1013;
constexpr uint32_t kContinueString = 1048;
constexpr uint32_t kAddByAddressString = 1049;
constexpr uint32_t kSearchAgainString = 1068;
constexpr uint32_t kReadyString = 1069;
constexpr uint32_t kDeviceColumnString = 1050;
constexpr uint32_t kVersionColumnString = 1051;
constexpr uint32_t kSameVersionString = 1065;

constexpr int kDeviceColumn = 0;
constexpr int kVersionColumn = 1;
constexpr int kDeviceColumnWidth = 249;
constexpr int kVersionColumnWidth = 200;

// The searching animation, made by the dialog between the texts and the list.
constexpr uint32_t kAnimationId = 1;
// The clip control is created at this fixed rectangle with id kAnimationId, which animation()
// later looks up.
constexpr ui::Rect kAnimationRect{14, 118, 459, 130};
constexpr const wchar_t* kAnimationClip = L"trdrp.avi";

constexpr uint32_t kSearchTimer = 1;
// A chosen row is both selected and focused; showFlags sets or clears both bits together.
constexpr uint32_t kItemChosen = ui::kItemSelected | ui::kItemFocused;

std::wstring itemText(const JEXDevice& device) {
  switch (device.getType()) {
    case device_type::kNetworkListed:
      return device.getIPAddress().empty() ? device.getName()
                                           : device.getName() + L" (" + device.getIPAddress() + L")";
    case device_type::kPort: return device.getPortName();
    case device_type::kNetworkAddress: return device.getIPAddress();
    default: return device.getName();
  }
}

}  // namespace

JEXSelectDevice::JEXSelectDevice(WizardContext& context) : JEXDialog(context, dialog_template::kSelectDevice) {}

// The own search outlives the window: the controller reads the chosen devices, which may be in
// its list, after the modal run and before the dialog goes.
JEXSelectDevice::~JEXSelectDevice() { destroy(); }

// Returns null before the window exists, so every caller checks the result.
ui::ListView* JEXSelectDevice::list() const { return window() ? window()->listView(control::kDeviceList) : nullptr; }

ui::AnimationControl* JEXSelectDevice::animation() const {
  return window() ? window()->animation(kAnimationId) : nullptr;
}

bool JEXSelectDevice::onInitDialog() {
  RecordTrace trace(logGUIMode, [] { return L"JEXSelectDevice::OnInitDialog(): "; });
  trace.logMessage(L"Open");
  initializeFrame();
  enableItem(ui::kIdOk, false);
  enableItem(control::kSearchAgainButton, false);
  enableItem(control::kAddAddressButton, false);
  showItem(control::kText1, false);

  setItemText(control::kHeading, loadString(kHeadingString) + L" " + context().packageVersion);
  setHeadingFont(control::kHeading, false);
  setItemString(ui::kIdOk, kContinueString);
  setItemString(control::kAddAddressButton, kAddByAddressString);
  setItemString(control::kSearchAgainButton, kSearchAgainString);
  setItemString(control::kText1, kReadyString);
  if (ui::ListView* devices = list()) {
    devices->setFullRowSelect(true);
    devices->setShowSelectionAlways(true);
    devices->insertColumn(kDeviceColumn, loadString(kDeviceColumnString), kDeviceColumnWidth, ui::ColumnAlign::Left);
    devices->insertColumn(kVersionColumn, loadString(kVersionColumnString), kVersionColumnWidth, ui::ColumnAlign::Left);
  }

  // The clip control is added by the dialog itself and is kept even when the file fails to open.
  auto& clip = static_cast<ui::AnimationControl&>(window()->addControl(
      ui::ControlKind::Animation, kAnimationId, ui::kStyleChild | ui::kStyleVisible | ui::kAnimationCentre, kAnimationRect));
  const std::wstring clipPath = context().options->getCommonPath() + kAnimationClip;
  std::string error;
  // A missing or unplayable clip is only logged; waiting and listing go on without it.
  if (!clip.open(clipPath, error)) {
    logMessage(logGUIMode, [&] { return L"Searching animation not shown: " + platform::fromUtf8(error); });
  }

  // With nothing published yet, the buttons stay disabled, the ready text stays hidden, and the
  // timer takes over.
  if (context().devices.empty()) {
    setTimer(kSearchTimer, static_cast<uint32_t>(timerPeriodMs_));
    playAnimation();
    return true;
  }
  // Devices are already known, so the list is filled at once and the trace logs each device.
  clip.show(false);
  fillList(&trace);
  enableItem(control::kSearchAgainButton, true);
  enableItem(control::kAddAddressButton, true);
  showItem(control::kText1, true);
  // Returns false only on the single-device path, after selectOnlyDevice has put the focus on the
  // list.
  if (shown_.size() != 1) return true;
  selectOnlyDevice();
  return false;
}

void JEXSelectDevice::playAnimation() {
  if (ui::AnimationControl* clip = animation()) {
    clip->show(true);
    clip->play(0, ui::kLastFrame, ui::kRepeatForever);
  }
}

// Once the context has devices, the next tick ends the wait however early it comes. A publish at
// 5000 ms is picked up by the tick at 6000 ms.
void JEXSelectDevice::onTimer(uint32_t id) {
  if (id != kSearchTimer) return;
  if (context().devices.empty()) {
    const int32_t waited = ticks_++;
    // ticks_++ yields the old count, so tick n reads n-1. With 1000 ms and 60000 ms, ticks 1
    // through 60 return early, and the 61st tick at 61000 ms makes the dialog ready with whatever
    // the context holds, possibly nothing.
    if (waited * timerPeriodMs_ < timeLimitMs_) return;
  }
  becomeReady();
}

void JEXSelectDevice::becomeReady() {
  if (ui::AnimationControl* clip = animation()) {
    clip->stop();
    clip->show(false);
  }
  // No trace is given here, so devices listed after the wait are not logged.
  fillList(nullptr);
  enableItem(control::kSearchAgainButton, true);
  enableItem(control::kAddAddressButton, true);
  showItem(control::kText1, true);
  if (shown_.size() == 1) selectOnlyDevice();
  // The count is reset so that a later search again waits the full limit.
  ticks_ = 0;
  killTimer(kSearchTimer);
}

void JEXSelectDevice::fillList(RecordTrace* trace) {
  // A fresh snapshot replaces shown_, and all flags go back to 0 to match it. Position i in
  // shown_, flags_ and the list is the same device.
  shown_ = context().devices.snapshot();
  ui::ListView* devices = list();
  if (devices != nullptr) devices->deleteAllItems();
  flags_.assign(shown_.size(), 0);
  for (size_t i = 0; i < shown_.size(); ++i) {
    const JEXDevice& device = *shown_[i];
    if (trace != nullptr) trace->logMessage(L"Device - " + device.getName() + L"  ver - " + device.getCurrVer());
    // Without a list, devices are still logged and the snapshot is still kept.
    if (devices == nullptr) continue;
    const int item = devices->insertItem(static_cast<int>(i), itemText(device));
    devices->setItemText(item, kVersionColumn, versionText(device));
  }
}

// A version equal to the package version shows the same-version string; any other value is shown
// as it stands, including an empty one.
std::wstring JEXSelectDevice::versionText(const JEXDevice& device) const {
  return device.getCurrVer() == context().packageVersion ? loadString(kSameVersionString) : device.getCurrVer();
}

// Selected and focused for the user, while its flag stays 0: the first click on it keeps it.
void JEXSelectDevice::selectOnlyDevice() {
  // Continue is offered even though the flag is 0; the list state alone makes the device count as
  // chosen.
  enableItem(ui::kIdOk, true);
  ui::ListView* devices = list();
  if (devices == nullptr) return;
  window()->setFocus(devices);
  // The third argument is the mask, so only the selected and focused bits change.
  devices->setItemState(0, kItemChosen, kItemChosen);
  devices->setSelectionMark(0);
}

// The flags are the one source of truth: a 1 marks a row as chosen, and any other value clears
// both bits.
void JEXSelectDevice::showFlags() {
  ui::ListView* devices = list();
  if (devices == nullptr) return;
  for (size_t i = 0; i < flags_.size(); ++i) {
    devices->setItemState(static_cast<int>(i), flags_[i] == 1 ? kItemChosen : 0, kItemChosen);
  }
}

// Each click adds the clicked device to the choice or takes it out.
void JEXSelectDevice::onNotify(uint32_t id, ui::ListNotification code) {
  ui::ListView* devices = list();
  if (id != control::kDeviceList || code != ui::ListNotification::Click || devices == nullptr) return;
  const int mark = devices->selectionMark();
  // The row under the selection mark toggles between 0 and 1. A mark outside the flags leaves them
  // unchanged, but the states are still rewritten.
  if (mark >= 0 && static_cast<size_t>(mark) < flags_.size()) flags_[mark] = flags_[mark] == 1 ? 0 : 1;
  showFlags();
  // Continue follows the rows actually selected after the rewrite, so it is disabled when nothing
  // is chosen.
  enableItem(ui::kIdOk, devices->selectedCount() > 0);
}

void JEXSelectDevice::onCommand(uint32_t id) {
  switch (id) {
    case control::kSearchAgainButton: searchAgain(); break;
    case control::kAddAddressButton: addByAddress(); break;
    default: JEXDialog::onCommand(id);
  }
}

// Everything that indexes the old snapshot is emptied first, so no position from the old list
// survives.
void JEXSelectDevice::searchAgain() {
  enableItem(control::kSearchAgainButton, false);
  enableItem(control::kAddAddressButton, false);
  enableItem(ui::kIdOk, false);
  if (ui::ListView* devices = list()) devices->deleteAllItems();
  shown_.clear();
  flags_.clear();
  // Nothing may point into the old list once it goes.
  context().devices.clear();
  // The previous own search is released only after the context stops pointing at its devices.
  ownSearch_.reset();
  setTimer(kSearchTimer, static_cast<uint32_t>(timerPeriodMs_));
  playAnimation();
  // The timer and clip start before the new search is created, so its results are picked up by the
  // usual tick path.
  ownSearch_ = std::make_unique<DeviceSearch>(*context().options, *context().updater, context());
}

// Adds one device through the address dialog. On any other result, or with no added device, it
// only refreshes the states, focus and continue button.
void JEXSelectDevice::addByAddress() {
  JEXSelectIP addressDialog(context());
  ui::ListView* devices = list();
  if (addressDialog.doModal() == ui::kResultOk && context().addedDevice != nullptr) {
    JEXDevice* added = context().addedDevice;
    // The added device is appended at the same position in shown_, the context and flags_, with an
    // unchosen flag, keeping the shared index.
    shown_.push_back(added);
    context().devices.append(added);
    flags_.push_back(0);
    if (devices != nullptr) {
      // Inserting at the current item count appends the row, and its text is the IP address rather
      // than itemText's mapping.
      const int item = devices->insertItem(devices->itemCount(), added->getIPAddress());
      devices->setItemText(item, kVersionColumn, versionText(*added));
    }
  }
  showFlags();
  if (devices != nullptr) window()->setFocus(devices);
  // The states now follow the flags: the continue button follows them too, so that it never
  // confirms an empty choice.
  enableItem(ui::kIdOk, devices != nullptr && devices->selectedCount() > 0);
  // When the added device is the only one, it is preselected just as on init.
  if (context().devices.size() == 1) selectOnlyDevice();
}

void JEXSelectDevice::onOK() {
  RecordTrace trace(logGUIMode, [] { return L"JEXSelectDevice::OnOK()"; });
  trace.logMessage(L"Close");
  ui::ListView* devices = list();
  // Without the list, the selection is handed back empty.
  const std::vector<int> chosen = devices != nullptr ? devices->selectedItems() : std::vector<int>{};
  trace.logMessage(L"Number of items selected " + std::to_wstring(chosen.size()));
  // selection_ is rebuilt on each confirm, so only the final choice is returned.
  selection_.clear();
  for (const int item : chosen) {
    selection_.push_back(item);
    trace.logMessage(L"Item was selected:" + std::to_wstring(item));
  }
  if (selection_.empty()) trace.logMessage(L"No items were selected!");
  for (const int32_t position : selection_) trace.logMessage(L"Element selected at position  " + std::to_wstring(position));
  // This result is 1, the value selection() is filled for.
  endDialog(ui::kResultOk);
}

void JEXSelectDevice::onClose() {
  RecordTrace trace(logGUIMode, [] { return L"JEXSelectDevice::OnClose(): "; });
  trace.logMessage(L"Close - Close Button");
  endDialog(ui::kResultClosed);
}

// The timer is stopped and the clip closed before the base class handles destruction.
void JEXSelectDevice::onDestroy() {
  killTimer(kSearchTimer);
  if (ui::AnimationControl* clip = animation()) clip->close();
  JEXDialog::onDestroy();
}

}  // namespace wizard
