#pragma once
// The identifiers that the wizard shares with every language library: its dialog templates and
// the controls in them, by the numbers of lang/Resource.h, which the libraries' .rc sources use
// too. Which string each dialog shows in them is the dialog's own (its .cpp file names those).
#include <cstdint>

#include "lang/Resource.h"
#include "ui/Dialog.h"

namespace wizard {

namespace dialog_template {
inline constexpr uint16_t kWelcome = IDD_WELCOME;
inline constexpr uint16_t kEula = IDD_EULA;
inline constexpr uint16_t kSelectDevice = IDD_SELECT_DEVICE;
inline constexpr uint16_t kSelectIp = IDD_SELECT_IP;
inline constexpr uint16_t kStatus = IDD_STATUS;
inline constexpr uint16_t kFinish = IDD_FINISH;
inline constexpr uint16_t kUpdate = IDD_UPDATE;
inline constexpr uint16_t kError = IDD_ERROR;
inline constexpr uint16_t kErrorSpr = IDD_ERROR_SPR;
inline constexpr uint16_t kErrorRev = IDD_ERROR_REV;
}  // namespace dialog_template

namespace control {
static_assert(IDC_CONFIRM == ui::kIdOk && IDC_SECOND == ui::kIdCancel, "the dialog layer's own button identifiers");
inline constexpr uint32_t kConfirmButton = IDC_CONFIRM;  // the default button
inline constexpr uint32_t kSecondButton = IDC_SECOND;    // the second button, where there is one
inline constexpr uint32_t kLicence = IDC_LICENCE;        // the multi-line licence text
inline constexpr uint32_t kAddress = IDC_ADDRESS;        // the network address field
inline constexpr uint32_t kProgress = IDC_PROGRESS;
inline constexpr uint32_t kDeviceList = IDC_LIST;
// The heading of most dialogs; in the error dialogs it holds the body text.
inline constexpr uint32_t kHeading = IDC_HEADING;
// The first text; the error dialogs' heading.
inline constexpr uint32_t kText1 = IDC_TEXT1;
inline constexpr uint32_t kText2 = IDC_TEXT2;
inline constexpr uint32_t kText3 = IDC_TEXT3;
inline constexpr uint32_t kText4 = IDC_TEXT4;
// The selection's "Search Again", and in the error dialog its "try again": one identifier.
inline constexpr uint32_t kSearchAgainButton = IDC_SEARCH_AGAIN;
inline constexpr uint32_t kTryAgainButton = IDC_SEARCH_AGAIN;
inline constexpr uint32_t kAddAddressButton = IDC_ADD_ADDRESS;
}  // namespace control

}  // namespace wizard
