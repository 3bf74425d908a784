#include "program/wizard/DialogPreview.h"

#include "platform/Clock.h"
#include "program/wizard/JEXError.h"
#include "program/wizard/JEXErrorRev.h"
#include "program/wizard/JEXErrorSPR.h"
#include "program/wizard/JEXEula.h"
#include "program/wizard/JEXFinish.h"
#include "program/wizard/JEXSelectDevice.h"
#include "program/wizard/JEXSelectIP.h"
#include "program/wizard/JEXStatus.h"
#include "program/wizard/JEXUpdate.h"
#include "program/wizard/JEXWelcome.h"
#include "program/wizard/WizardContext.h"
#include "ui/Gui.h"

namespace wizard {

namespace {

constexpr uint32_t kStatusPreviewMs = 30000;
constexpr const wchar_t* kSampleDeviceVersion = L"K731_C011210_00";
constexpr const wchar_t* kSamplePackageVersion = L"K731_D012410_00";

// The status dialog without its modal loop: shown for a while and destroyed. The GUI keeps
// serving it (its timer, paint cycles) while the time passes.
void previewStatus(WizardContext& context) {
  JEXStatus status(context);
  if (!status.create()) return;
  status.show(true);
  platform::Clock& clock = platform::clock();
  const uint32_t start = clock.tickCount();
  context.gui->runUntil([&] { return clock.tickCount() - start >= kStatusPreviewMs; });
  status.destroy();
}

}  // namespace

void showDialogPreview(WizardContext& context, int32_t dialogNumber) {
  switch (dialogNumber) {
    case preview::kWelcome: JEXWelcome(context).doModal(); break;
    case preview::kEula: JEXEula(context).doModal(); break;
    case preview::kSelectDevice: JEXSelectDevice(context).doModal(); break;
    case preview::kSelectIp: JEXSelectIP(context).doModal(); break;
    case preview::kStatus: previewStatus(context); break;
    case preview::kUpdate: JEXUpdate(context, false).doModal(); break;
    case preview::kFinish: JEXFinish(context).doModal(); break;
    case preview::kErrorPreview: JEXError(context, error_code::kPreview).doModal(); break;
    case preview::kErrorNoPrinter: JEXError(context, error_code::kNoPrinterAtAddress).doModal(); break;
    case preview::kErrorWrongPrinter: JEXError(context, error_code::kWrongPrinterAtAddress).doModal(); break;
    case preview::kErrorUpdateFailed: JEXError(context, error_code::kUpdateFailed).doModal(); break;
    case preview::kErrorSpr: JEXErrorSPR(context).doModal(); break;
    case preview::kErrorRev:
      context.deviceVersion = kSampleDeviceVersion;
      context.packageVersion = kSamplePackageVersion;
      JEXErrorRev(context).doModal();
      break;
    case preview::kErrorVerification: JEXError(context, error_code::kVerificationFailed).doModal(); break;
    default: break;
  }
}

}  // namespace wizard
