/*
 * Fills the SPR question dialog: the heading string goes into kText1 in the non-tall heading font,
 * the body goes into the control named kHeading, and the two buttons get go-ahead and stop labels.
 */
#include "program/wizard/JEXErrorSPR.h"

#include "program/wizard/DialogResources.h"

namespace wizard {
namespace {

constexpr uint32_t kHeadingText = 1034;
constexpr uint32_t kBody = 1035;
constexpr uint32_t kGoAheadButton = 1061;
constexpr uint32_t kStopButton = 1060;

}  // namespace

bool JEXErrorSPR::onInitDialog() {
  initializeFrame();
  setItemString(control::kText1, kHeadingText);
  setHeadingFont(control::kText1, false);
  setItemString(control::kHeading, kBody);
  setItemString(control::kConfirmButton, kGoAheadButton);
  setItemString(control::kSecondButton, kStopButton);
  return true;
}

}  // namespace wizard
