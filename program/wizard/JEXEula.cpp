/*
 * Sets up the licence dialog and loads its text. onInitDialog fills the fixed strings, then reads
 * the whole file at the context's licence path as raw bytes. It decodes those bytes in the code
 * page that licenceCodePage derives from the path and puts the result in the licence control, or
 * logs why the text is not shown. onOK and onClose trace themselves and end with the OK and closed
 * results.
 */
#include "program/wizard/JEXEula.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Common/RecordTrace.h"
#include "platform/CodePage.h"
#include "platform/Text.h"
#include "program/wizard/DialogResources.h"
#include "program/wizard/LicenceCodePage.h"
#include "program/wizard/WizardContext.h"

namespace wizard {
namespace {

constexpr uint32_t kHeadingText = 1011;
constexpr uint32_t kText = 1012;
constexpr uint32_t kAgreementText = 1044;
constexpr uint32_t kLicenceNote = 1075;
constexpr uint32_t kAgreeButton = 1046;
constexpr uint32_t kDisagreeButton = 1047;

}  // namespace

bool JEXEula::onInitDialog() {
  // RecordTrace writes the "+" and "-" lines around this scope, and logMessage writes the line
  // between them, which the handler trace tests expect in that order.
  RecordTrace trace(logGUIMode, [] { return L"JEXEula::OnInitDialog(): "; });
  trace.logMessage(L"Open");
  initializeFrame();
  setItemString(control::kHeading, kHeadingText);
  setHeadingFont(control::kHeading, true);
  setItemString(control::kText1, kText);
  setItemString(control::kText2, kAgreementText);
  setItemString(control::kConfirmButton, kAgreeButton);
  setItemString(control::kSecondButton, kDisagreeButton);
  setItemString(control::kText3, kLicenceNote);

  // Without a licence the dialog still asks; the handler then keeps the focus from the text.
  const std::wstring& path = context().eulaPath;
  // Returning false for an empty path or an unopenable file leaves no control focused. An empty or
  // undecodable file still returns true.
  if (path.empty()) return false;
  std::ifstream file(platform::toUtf8(path), std::ios::binary);
  if (!file) return false;
  // Binary mode and a byte-for-byte read keep CRLF line ends and multi-byte sequences intact for
  // the decoder.
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::string codePage = licenceCodePage(path);
  const std::optional<std::wstring> text = platform::decodeCodePage(bytes, codePage);
  // When the bytes are not valid in the code page, the decoder gives no value. The control then
  // stays empty, but the dialog still returns true and can be agreed to.
  if (text) {
    setItemText(control::kLicence, *text);
  } else {
    logMessage(logGUIMode, [&] {
      return L"Licence text not shown: " + path + L" is not text in code page " + platform::fromUtf8(codePage);
    });
  }
  return true;
}

void JEXEula::onOK() {
  RecordTrace trace(logGUIMode, [] { return L"JEXEula::OnOK(): "; });
  trace.logMessage(L"Closed");
  endDialog(ui::kResultOk);
}

void JEXEula::onClose() {
  RecordTrace trace(logGUIMode, [] { return L"JEXEula::OnClose(): "; });
  trace.logMessage(L"Closed - close Button");
  // The closed result is recorded before the base handler runs; the tests expect the close box to
  // end this dialog with kResultClosed.
  endDialog(ui::kResultClosed);
  JEXDialog::onClose();
}

}  // namespace wizard
