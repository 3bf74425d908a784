#pragma once
// The control identifiers that the wizard's dialog templates share. Which string each dialog
// shows in them is the dialog's own (its .cpp file names those).
#include <cstdint>

#include "ui/Dialog.h"

namespace wizard::control {

inline constexpr uint32_t kConfirmButton = ui::kIdOk;     // the default button
inline constexpr uint32_t kSecondButton = ui::kIdCancel;  // the second button, where there is one
inline constexpr uint32_t kLicence = 1000;                 // the multi-line licence text
inline constexpr uint32_t kProgress = 1003;
inline constexpr uint32_t kDeviceList = 1004;
// The heading of most dialogs; in the error dialogs it holds the body text.
inline constexpr uint32_t kHeading = 1038;
// The first text; the error dialogs' heading.
inline constexpr uint32_t kText1 = 1039;
inline constexpr uint32_t kText2 = 1040;
inline constexpr uint32_t kText3 = 1041;
inline constexpr uint32_t kText4 = 1042;
// The error dialog's "try again" button.
inline constexpr uint32_t kTryAgainButton = 1066;

}  // namespace wizard::control
