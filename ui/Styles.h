#pragma once
// The style bits of windows, dialogs and controls as the compiled templates carry them, named
// here once so that no system header is needed. The language libraries' .rc sources name the
// same bits in lang/Resource.h (a preprocessor header for the resource compiler); a test there
// proves that both agree.
#include <cstdint>

namespace ui {

// Any window.
inline constexpr uint32_t kStylePopup = 0x80000000;       // WS_POPUP
inline constexpr uint32_t kStyleChild = 0x40000000;       // WS_CHILD
inline constexpr uint32_t kStyleVisible = 0x10000000;     // WS_VISIBLE
inline constexpr uint32_t kStyleDisabled = 0x08000000;    // WS_DISABLED
inline constexpr uint32_t kStyleCaption = 0x00C00000;     // WS_CAPTION
inline constexpr uint32_t kStyleBorder = 0x00800000;      // WS_BORDER
inline constexpr uint32_t kStyleDialogFrame = 0x00400000; // WS_DLGFRAME
inline constexpr uint32_t kStyleVScroll = 0x00200000;     // WS_VSCROLL
inline constexpr uint32_t kStyleSysMenu = 0x00080000;     // WS_SYSMENU
inline constexpr uint32_t kStyleThickFrame = 0x00040000;  // WS_THICKFRAME
inline constexpr uint32_t kStyleGroup = 0x00020000;       // WS_GROUP (controls)
inline constexpr uint32_t kStyleMinimizeBox = 0x00020000; // WS_MINIMIZEBOX (windows)
inline constexpr uint32_t kStyleTabStop = 0x00010000;     // WS_TABSTOP

// Dialogs.
inline constexpr uint32_t kDialogSetFont = 0x0040;    // DS_SETFONT: the template names its font
inline constexpr uint32_t kDialogModalFrame = 0x0080; // DS_MODALFRAME
inline constexpr uint32_t kDialogCentre = 0x0800;     // DS_CENTER

// Buttons: the type decides what Enter does.
inline constexpr uint32_t kButtonTypeMask = 0x0F;
inline constexpr uint32_t kButtonPush = 0x00;         // BS_PUSHBUTTON
inline constexpr uint32_t kButtonDefaultPush = 0x01;  // BS_DEFPUSHBUTTON

// Static texts.
inline constexpr uint32_t kStaticAlignMask = 0x0003;  // SS_LEFT, SS_CENTER, SS_RIGHT
inline constexpr uint32_t kStaticLeft = 0x0000;       // SS_LEFT
inline constexpr uint32_t kStaticNoPrefix = 0x0080;   // SS_NOPREFIX

// Edit fields.
inline constexpr uint32_t kEditMultiLine = 0x0004;    // ES_MULTILINE
inline constexpr uint32_t kEditAutoVScroll = 0x0040;  // ES_AUTOVSCROLL
inline constexpr uint32_t kEditReadOnly = 0x0800;     // ES_READONLY

// List views.
inline constexpr uint32_t kListReport = 0x0001;         // LVS_REPORT
inline constexpr uint32_t kListShowSelAlways = 0x0008;  // LVS_SHOWSELALWAYS
inline constexpr uint32_t kListNoSortHeader = 0x8000;   // LVS_NOSORTHEADER

// Progress bars.
inline constexpr uint32_t kProgressSmooth = 0x0001;  // PBS_SMOOTH

// Animations.
inline constexpr uint32_t kAnimationCentre = 0x0001;  // ACS_CENTER

}  // namespace ui
