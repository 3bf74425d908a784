/*
 * Fills the revision-mismatch dialog: a bold heading, the device's and the package's firmware
 * versions each after its label, the device's revision character, a fixed text and the confirm
 * label. revisionCharacter is a static helper with no state, so the tests call it without a
 * dialog.
 */
#include "program/wizard/JEXErrorRev.h"

#include "program/wizard/DialogResources.h"
#include "program/wizard/WizardContext.h"

namespace wizard {
namespace {

constexpr uint32_t kHeadingText = 1036;
constexpr uint32_t kDeviceVersionText = 1070;
constexpr uint32_t kPackageVersionText = 1071;
constexpr uint32_t kRevisionText = 1072;
constexpr uint32_t kText = 1073;
constexpr uint32_t kConfirmText = 1062;

}  // namespace

// For "K731_C011210_00" the first "_" is at 4, so the result is substr(5, 1) = "C". With no "_"
// the first character is taken, which is empty for empty text. A trailing "_" gives substr(size,
// 1), which is empty.
std::wstring JEXErrorRev::revisionCharacter(const std::wstring& text) {
  const size_t separator = text.find(L'_');
  if (separator == std::wstring::npos) return text.substr(0, 1);
  return text.substr(separator + 1, 1);
}

bool JEXErrorRev::onInitDialog() {
  initializeFrame();
  setItemString(control::kHeading, kHeadingText);
  setHeadingFont(control::kHeading, false);
  const std::wstring deviceVersion = loadString(kDeviceVersionText) + L" " + context().deviceVersion;
  setItemText(control::kText1, deviceVersion);
  setItemText(control::kText2, loadString(kPackageVersionText) + L" " + context().packageVersion);
  // The character is taken from the labelled device line, so the first "_" in that line must come
  // from the version, as in the test case "Version: K731_C011210_00".
  setItemText(control::kText3, loadString(kRevisionText) + L" " + revisionCharacter(deviceVersion));
  setItemString(control::kText4, kText);
  setItemString(control::kConfirmButton, kConfirmText);
  return true;
}

}  // namespace wizard
