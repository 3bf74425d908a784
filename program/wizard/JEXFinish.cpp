/*
 * Builds the wizard's closing summary. On init it labels the heading, the two texts and both
 * buttons, then fills a two-column list with one row per device in the options record: the
 * device's display name, and a text saying whether its update status is the updated one. Closing
 * the window ends the dialog with the closed result before the base class's close handling runs.
 */
#include "program/wizard/JEXFinish.h"

#include "Common/JEXDevice.h"
#include "Common/JEXOptions.h"
#include "Common/RecordTrace.h"
#include "program/wizard/DialogResources.h"
#include "program/wizard/WizardContext.h"
#include "program/run/DeviceName.h"
#include "ui/ListView.h"
#include "ui/Window.h"

namespace wizard {
namespace {

constexpr uint32_t kHeadingText = 1020;
constexpr uint32_t kText = 1021;
constexpr uint32_t kRetryText = 1022;
constexpr uint32_t kRetryButton = 1054;
constexpr uint32_t kCloseButton = 1055;
constexpr uint32_t kDeviceHeader = 1056;
constexpr uint32_t kResultHeader = 1057;
constexpr uint32_t kUpdatedText = 1063;
constexpr uint32_t kNotUpdatedText = 1064;

constexpr int kDeviceColumn = 0;
constexpr int kResultColumn = 1;
constexpr int kDeviceColumnWidth = 249;
constexpr int kResultColumnWidth = 200;

}  // namespace

bool JEXFinish::onInitDialog() {
  RecordTrace trace(logGUIMode, [] { return L"JEXSummary::OnInitDialog(): "; });
  trace.logMessage(L"Open");
  initializeFrame();
  setItemString(control::kHeading, kHeadingText);
  setHeadingFont(control::kHeading, true);
  setItemString(control::kText3, kText);
  setItemString(control::kText4, kRetryText);
  setItemString(control::kConfirmButton, kRetryButton);
  setItemString(control::kSecondButton, kCloseButton);

  ui::ListView* list = window()->listView(control::kDeviceList);
  // Without the list control, the dialog still opens with its labels set but shows no rows.
  if (list == nullptr) return true;
  list->insertColumn(kDeviceColumn, loadString(kDeviceHeader), kDeviceColumnWidth, ui::ColumnAlign::Left);
  list->insertColumn(kResultColumn, loadString(kResultHeader), kResultColumnWidth, ui::ColumnAlign::Left);
  JEXOptions& options = *context().options;
  // The count and each device come from the options record; getDeviceAt fills a fresh local record
  // for each index, so no state carries over from one row to the next.
  const int32_t count = options.getDevListSize();
  for (int32_t i = 0; i < count; ++i) {
    trace.logMessage(L"Summary List");
    JEXDevice device;
    options.getDeviceAt(static_cast<uint32_t>(i), device);
    // insertItem returns the row it actually used, and that row is the one given the result text.
    const int item = list->insertItem(i, run::displayName(device));
    // Only kUpdated counts as updated; any other status, for example failed or not updated, shows
    // kNotUpdatedText.
    const bool updated = device.getUpdateStatus() == device_status::kUpdated;
    list->setItemText(item, kResultColumn, loadString(updated ? kUpdatedText : kNotUpdatedText));
    trace.logMessage(L"Summary List - Updated Device " + device.getName() + L" ver " + device.getCurrVer());
  }
  return true;
}

void JEXFinish::onClose() {
  // The dialog's result is set to the closed result before the base onClose runs.
  endDialog(ui::kResultClosed);
  JEXDialog::onClose();
}

}  // namespace wizard
