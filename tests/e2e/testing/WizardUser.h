#pragma once
// The user of the wizard at an X server, with real X input (xdotool): finds the wizard's windows
// by their title (_NET_WM_NAME, read over its own connection), tells which dialog a window shows from how its controls look, clicks controls
// where the program places them, presses keys, closes windows as a window manager does, and
// keeps a screenshot of every step.
//
// Where the controls are: the language library's templates laid out at 96 dpi with the base
// units of the template's font, measured as the program measures them; the dialog's X window is
// its client area (no window manager). Which dialog shows: every dialog fills the background
// picture, so the size tells nothing; the look does. The buttons (their face colour), the lists
// (header band and frame), the licence text, the address field and the progress bar (their
// frames) each sit where only some templates put them, and a look names the template and the
// controls it hides. A window matches when every such control of every template shows exactly
// where the look expects one. Welcome, a non-last update dialog and the information-only error
// dialogs look alike this way: they are told apart by the walk's order and because every
// dialog is a new window (an error dialog opens over the status window, which stays).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/Bitmap.h"
#include "ui/DialogUnits.h"
#include "ui/Geometry.h"

namespace ui::testing {
class XScreen;
}

namespace e2e {

namespace fs = std::filesystem;

struct DialogLook {
  const char* name;  // in screenshot names and messages
  uint16_t templateId;
  std::vector<uint32_t> hidden;  // template controls this state does not show
  // The device selection's searching animation: +1 showing, -1 gone (the list is ready), 0 not
  // looked at.
  int animation = 0;
};

namespace look {
inline const DialogLook kWelcome{"welcome", 102, {}};
inline const DialogLook kLicence{"licence", 129, {}};
inline const DialogLook kSelectDevice{"select-device", 130, {}, -1};
inline const DialogLook kSelectDeviceSearching{"select-device-searching", 130, {}, +1};
inline const DialogLook kSelectAddress{"select-address", 131, {}};
inline const DialogLook kStatus{"status", 132, {}};
inline const DialogLook kSummary{"summary", 133, {}};
inline const DialogLook kUpdate{"update", 134, {}};
inline const DialogLook kUpdateLast{"update-last", 134, {1}};
inline const DialogLook kError{"error", 135, {1066}};
inline const DialogLook kErrorRetry{"error-retry", 135, {}};
inline const DialogLook kErrorSpr{"error-spr", 136, {}};
inline const DialogLook kErrorRev{"error-rev", 137, {}};
}  // namespace look

// Control ids of the templates that the user presses.
namespace control {
inline constexpr uint32_t kConfirm = 1;
inline constexpr uint32_t kSecond = 2;
inline constexpr uint32_t kDeviceList = 1004;
}  // namespace control

class WizardUser {
 public:
  // The templates and the title come from `languageLibrary` (the lang.so the program shows),
  // the background picture from `picture`; screenshots go to `shots` as "<nn>-<name>.png".
  // Null with `error` set when either cannot be read or no X display answers.
  static std::unique_ptr<WizardUser> make(const fs::path& languageLibrary, const fs::path& picture, const fs::path& shots,
                                          std::string& error);
  ~WizardUser();
  WizardUser(const WizardUser&) = delete;
  WizardUser& operator=(const WizardUser&) = delete;

  // Waits up to `seconds` for a wizard window that was not there before to show `look`; takes
  // the step's screenshot and gives the window. 0 when none did, with failure() saying what
  // showed instead (and its screenshot).
  unsigned long await(const DialogLook& look, double seconds = 30);
  // Waits until no wizard window shows; false after `seconds`.
  bool awaitNoWindow(double seconds);
  // Whether this window still shows.
  bool showing(unsigned long window);

  // A left click at the centre of a control of the window's dialog.
  void click(unsigned long window, uint32_t controlId);
  // A left click on a row of a list control.
  void clickRow(unsigned long window, uint32_t listId, int row);
  // xdotool key names ("Return", "Escape Tab"); the pointer goes into the window first, since
  // without a window manager the keyboard follows it.
  void keys(unsigned long window, const std::string& names);
  // The close box: what a window manager sends (WM_DELETE_WINDOW).
  void close(unsigned long window);
  // A screenshot of the window as the next step's "<nn>-<name>.png".
  void shoot(unsigned long window, const std::string& name);

  const std::string& title() const { return title_; }
  const std::string& failure() const { return failure_; }
  const std::vector<fs::path>& screenshots() const { return screenshots_; }

 private:
  struct Slot;
  struct Layout {
    std::map<uint32_t, ui::Rect> controls;  // by control id, client pixels
    int textHeight = 0;                     // of the template's font
  };

  WizardUser() = default;
  std::set<unsigned long> windows();
  bool grab(unsigned long window, ui::Bitmap& out);
  bool matches(const ui::Bitmap& shot, const DialogLook& look) const;
  // Where the picture differs from the look, for messages; empty when it matches.
  std::string mismatches(const ui::Bitmap& shot, const DialogLook& look) const;
  // The looks that the picture matches, for messages.
  std::string identify(const ui::Bitmap& shot) const;
  const Layout& layoutOf(unsigned long window) const;

  std::unique_ptr<ui::testing::XScreen> screen_;
  std::string title_;
  ui::Bitmap picture_;
  std::map<uint16_t, Layout> layouts_;
  std::vector<Slot> slots_;
  std::map<unsigned long, uint16_t> templateOf_;  // the windows awaited so far that still show
  fs::path shots_;
  int step_ = 0;
  std::string failure_;
  std::vector<fs::path> screenshots_;
};

// A whole update in app mode 1 as a user does it: continue on the welcome, agree to the
// licence, choose the first `devices` rows of the list once the search has filled it, continue;
// for each device its status window and the update dialog (continue, except after the last,
// which goes by itself after five seconds); close the summary. False with the user's failure.
bool updateThroughTheWizard(WizardUser& user, int devices, std::string& failure);

}  // namespace e2e
