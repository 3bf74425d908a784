#pragma once
// The choice of devices to update: waits, with the searching animation, until the search has
// published the context's devices (or 60 seconds have passed), lists them with their firmware
// versions, searches again or adds a printer by network address, and hands back the chosen
// list positions. Results: 1 (continue, with at least one position chosen), 8 (window closed);
// the cancel key does nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/JEXDevice.h"
#include "program/wizard/JEXDialog.h"

class RecordTrace;

namespace ui {
class AnimationControl;
class ListView;
}  // namespace ui

namespace wizard {

class DeviceSearch;

class JEXSelectDevice final : public JEXDialog {
 public:
  explicit JEXSelectDevice(WizardContext& context);
  ~JEXSelectDevice() override;

  // The chosen positions in the context's devices, ascending; filled when the dialog ends with 1.
  const std::vector<int32_t>& selection() const { return selection_; }

 protected:
  bool onInitDialog() override;
  void onOK() override;
  void onCancel() override {}
  void onClose() override;
  void onCommand(uint32_t id) override;
  void onNotify(uint32_t id, ui::ListNotification code) override;
  void onTimer(uint32_t id) override;
  void onDestroy() override;

 private:
  ui::ListView* list() const;
  ui::AnimationControl* animation() const;
  void playAnimation();
  // The end of the wait: the list shows the context's devices and the buttons are offered.
  void becomeReady();
  // The trace, when given, hears of every device listed.
  void fillList(RecordTrace* trace);
  std::wstring versionText(const JEXDevice& device) const;
  void selectOnlyDevice();
  void showFlags();
  void searchAgain();
  void addByAddress();

  std::vector<int32_t> selection_;
  std::vector<JEXDevice*> shown_;
  std::vector<int32_t> flags_;
  int32_t timeLimitMs_ = 60000;
  int32_t ticks_ = 0;
  int32_t timerPeriodMs_ = 1000;
  // The dialog's own re-search; its list is released only once its worker has ended.
  std::unique_ptr<DeviceSearch> ownSearch_;
};

}  // namespace wizard
