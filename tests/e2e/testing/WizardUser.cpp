#include "tests/e2e/testing/WizardUser.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "platform/Text.h"
#include "ui/DialogTemplate.h"
#include "ui/FreeTypeFontMetrics.h"
#include "ui/ResourceModule.h"
#include "ui/testing/XScreen.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kTitleString = 1005;
constexpr std::array<uint16_t, 10> kTemplates = {102, 129, 130, 131, 132, 133, 134, 135, 136, 137};
constexpr auto kPoll = std::chrono::milliseconds(50);

// The desktop backend's colours (ui/desktop/ControlWidget.cpp).
constexpr ui::Color kButtonFace{225, 225, 225};
constexpr ui::Color kListHeader{240, 240, 240};
constexpr ui::Color kFrame{122, 122, 122};
constexpr ui::Color kFocusFrame{0, 120, 215};
constexpr ui::Color kProgressFrame{188, 188, 188};
// Its list rows: a header of the text height plus 6, rows of the text height plus 4, below a
// one-pixel frame.
constexpr int kListHeaderExtra = 6;
constexpr int kListRowExtra = 4;
// Where the device selection plays its searching animation (client pixels).
constexpr ui::Rect kAnimation{14, 118, 459, 130};

// Shares of a control's pixels that decide what it shows: a button's face shows between its
// label's letters, a frame is a whole line.
constexpr double kFaceShare = 0.4;
constexpr double kNoFaceShare = 0.2;
constexpr double kLineShare = 0.8;
constexpr double kHeaderShare = 0.6;
// The searching animation: a few drops on white, over the picture's white.
constexpr double kAnimationShare = 0.01;
constexpr double kPictureShare = 0.98;

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The input: mouse and keys through xdotool.
void xdotool(const std::string& arguments) { std::system(("xdotool " + arguments + " 2>/dev/null").c_str()); }

// The share of the rectangle's pixels that count; `counts` sees each pixel and where it is.
double shareAt(const ui::Bitmap& shot, ui::Rect r, const std::function<bool(int, int, ui::Color)>& counts) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, shot.width);
  r.bottom = std::min(r.bottom, shot.height);
  if (r.width() <= 0 || r.height() <= 0) return 0;
  int hits = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) hits += counts(x, y, shot.at(x, y)) ? 1 : 0;
  }
  return static_cast<double>(hits) / (r.width() * r.height());
}

double share(const ui::Bitmap& shot, const ui::Rect& r, const std::function<bool(ui::Color)>& counts) {
  return shareAt(shot, r, [&](int, int, ui::Color c) { return counts(c); });
}

std::function<bool(ui::Color)> is(ui::Color wanted) {
  return [wanted](ui::Color c) { return c == wanted; };
}

}  // namespace

// A control that only some templates have at this place, and how to see it there.
struct WizardUser::Slot {
  enum class Kind { Button, List, Edit, Address, Progress };
  ui::Rect rect;
  Kind kind;
  std::set<std::pair<uint16_t, uint32_t>> owners;  // template and control id

  // A frame line down the left edge and along the top.
  static bool framed(const ui::Bitmap& shot, const ui::Rect& r, const std::function<bool(ui::Color)>& line) {
    return share(shot, ui::Rect{r.left, r.top + 2, r.left + 1, r.bottom - 2}, line) >= kLineShare &&
           share(shot, ui::Rect{r.left + 2, r.top, r.right - 2, r.top + 1}, line) >= kLineShare;
  }

  bool shows(const ui::Bitmap& shot) const {
    const ui::Rect& r = rect;
    switch (kind) {
      case Kind::Button: {
        // Its own face from edge to edge and none beside it: buttons of other templates overlap
        // its place.
        const auto face = [&](int left, int right) {
          return share(shot, ui::Rect{left, r.top + 3, right, r.bottom - 3}, is(kButtonFace));
        };
        return face(r.left + 3, r.right - 3) >= kFaceShare && face(r.left + 3, r.left + 9) >= kFaceShare &&
               face(r.right - 9, r.right - 3) >= kFaceShare && face(r.left - 3, r.left - 1) <= kNoFaceShare &&
               face(r.right + 1, r.right + 3) <= kNoFaceShare;
      }
      case Kind::List:
        return framed(shot, r, is(kFrame)) &&
               share(shot, ui::Rect{r.left + 2, r.top + 1, r.right - 2, r.top + 4}, is(kListHeader)) >= kHeaderShare;
      case Kind::Edit:
        return framed(shot, r, is(kFrame));
      case Kind::Address:
        return framed(shot, r, [](ui::Color c) { return c == kFrame || c == kFocusFrame; });
      case Kind::Progress:
        return framed(shot, r, is(kProgressFrame));
    }
    return false;
  }
};

std::unique_ptr<WizardUser> WizardUser::make(const fs::path& languageLibrary, const fs::path& picture,
                                             const fs::path& shots, std::string& error) {
  std::unique_ptr<WizardUser> user(new WizardUser());
  const std::unique_ptr<ui::ResourceModule> module = ui::ResourceModule::load(languageLibrary.wstring(), error);
  if (module == nullptr) return nullptr;
  if (!ui::loadBitmapFile(picture.wstring(), user->picture_, error)) return nullptr;
  user->title_ = platform::toUtf8(module->loadString(kTitleString));
  ui::FreeTypeFontMetrics metrics;
  for (uint16_t id : kTemplates) {
    ui::DialogTemplate dialog;
    if (!module->loadDialog(id, dialog, error)) return nullptr;
    ui::BaseUnits units;
    if (!ui::measureBaseUnits(metrics, ui::templateFont(dialog, ui::kLayoutDpi), units)) {
      error = "the font of template " + std::to_string(id) + " cannot be measured";
      return nullptr;
    }
    Layout& layout = user->layouts_[id];
    layout.textHeight = units.y;
    for (const ui::DialogItem& item : dialog.items) {
      const ui::Rect rect = ui::itemRect(item, units);
      layout.controls[item.id] = rect;
      std::optional<Slot::Kind> kind;
      switch (item.kind()) {
        case ui::ControlKind::Button: kind = Slot::Kind::Button; break;
        case ui::ControlKind::ListView: kind = Slot::Kind::List; break;
        case ui::ControlKind::Edit: kind = Slot::Kind::Edit; break;
        case ui::ControlKind::IpAddress: kind = Slot::Kind::Address; break;
        case ui::ControlKind::Progress: kind = Slot::Kind::Progress; break;
        default: break;
      }
      if (!kind) continue;
      auto same = std::find_if(user->slots_.begin(), user->slots_.end(),
                               [&](const Slot& s) { return s.rect == rect && s.kind == *kind; });
      if (same == user->slots_.end()) same = user->slots_.insert(user->slots_.end(), Slot{rect, *kind, {}});
      same->owners.insert({id, item.id});
    }
  }
  user->screen_ = std::make_unique<ui::testing::XScreen>();
  if (!user->screen_->open()) {
    error = "no X display answers";
    return nullptr;
  }
  user->shots_ = shots;
  fs::create_directories(shots);
  return user;
}

WizardUser::~WizardUser() = default;

std::set<unsigned long> WizardUser::windows() {
  std::set<unsigned long> found;
  for (const auto& top : screen_->windowsTitled(title_)) found.insert(top.window);
  return found;
}

bool WizardUser::showing(unsigned long window) { return windows().count(window) != 0; }

bool WizardUser::grab(unsigned long window, ui::Bitmap& out) {
  for (const auto& top : screen_->windowsTitled(title_)) {
    if (top.window == window) out = screen_->grab(top.rect);
  }
  return !out.pixels.empty();
}

std::string WizardUser::mismatches(const ui::Bitmap& shot, const DialogLook& look) const {
  static const char* const kKinds[] = {"button", "list", "text field", "address field", "progress bar"};
  std::string found;
  for (const Slot& slot : slots_) {
    bool expected = false;
    for (const auto& [templateId, id] : slot.owners) {
      if (templateId == look.templateId && std::count(look.hidden.begin(), look.hidden.end(), id) == 0) expected = true;
    }
    if (slot.shows(shot) != expected) {
      found += std::string(found.empty() ? "" : "; ") + (expected ? "no " : "a ") + kKinds[static_cast<int>(slot.kind)] +
               " at (" + std::to_string(slot.rect.left) + ", " + std::to_string(slot.rect.top) + ")";
    }
  }
  if (look.animation != 0) {
    const double picture = shareAt(shot, kAnimation, [&](int x, int y, ui::Color c) {
      return x < picture_.width && y < picture_.height && c == picture_.at(x, y);
    });
    if (look.animation > 0 && 1 - picture < kAnimationShare) found += std::string(found.empty() ? "" : "; ") + "no animation";
    if (look.animation < 0 && picture < kPictureShare) found += std::string(found.empty() ? "" : "; ") + "an animation";
  }
  return found;
}

bool WizardUser::matches(const ui::Bitmap& shot, const DialogLook& look) const { return mismatches(shot, look).empty(); }

std::string WizardUser::identify(const ui::Bitmap& shot) const {
  static const DialogLook* const kLooks[] = {
      &look::kWelcome, &look::kLicence, &look::kSelectDevice, &look::kSelectDeviceSearching, &look::kSelectAddress,
      &look::kStatus, &look::kSummary, &look::kUpdate, &look::kUpdateLast, &look::kError, &look::kErrorRetry,
      &look::kErrorSpr, &look::kErrorRev};
  std::string names;
  for (const DialogLook* candidate : kLooks) {
    if (matches(shot, *candidate)) names += (names.empty() ? "" : ", ") + std::string(candidate->name);
  }
  return names.empty() ? "no dialog's look" : names;
}

unsigned long WizardUser::await(const DialogLook& look, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  unsigned long other = 0;
  ui::Bitmap otherShot;
  while (Clock::now() < deadline) {
    const std::set<unsigned long> shown = windows();
    // A window that went may come back under its number in another program.
    std::erase_if(templateOf_, [&](const auto& entry) { return shown.count(entry.first) == 0; });
    for (unsigned long window : shown) {
      if (templateOf_.count(window) != 0) continue;
      ui::Bitmap shot;
      if (!grab(window, shot)) continue;
      if (matches(shot, look)) {
        templateOf_[window] = look.templateId;
        shoot(window, look.name);
        return window;
      }
      other = window;
      otherShot = shot;
    }
    std::this_thread::sleep_for(kPoll);
  }
  failure_ = "no new window titled \"" + title_ + "\" showed the " + look.name + " dialog within " +
             std::to_string(seconds) + " s";
  if (other != 0 && showing(other)) {
    shoot(other, std::string("instead-of-") + look.name);
    failure_ += "; a new window looks like: " + identify(otherShot) + "; it shows " + mismatches(otherShot, look) + " (" +
                screenshots_.back().string() + ")";
  }
  return 0;
}

bool WizardUser::awaitNoWindow(double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (!windows().empty()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

const WizardUser::Layout& WizardUser::layoutOf(unsigned long window) const {
  return layouts_.at(templateOf_.at(window));
}

void WizardUser::click(unsigned long window, uint32_t controlId) {
  const ui::Rect& r = layoutOf(window).controls.at(controlId);
  xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string((r.left + r.right) / 2) + " " +
          std::to_string((r.top + r.bottom) / 2) + " click 1");
}

void WizardUser::clickRow(unsigned long window, uint32_t listId, int row) {
  const Layout& layout = layoutOf(window);
  const ui::Rect& r = layout.controls.at(listId);
  const int rowHeight = layout.textHeight + kListRowExtra;
  const int y = r.top + 1 + layout.textHeight + kListHeaderExtra + row * rowHeight + rowHeight / 2;
  xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(r.left + r.width() / 4) + " " +
          std::to_string(y) + " click 1");
}

void WizardUser::keys(unsigned long window, const std::string& names) {
  xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(picture_.width / 2) +
          " 4 key --delay 30 " + names);
}

void WizardUser::close(unsigned long window) { screen_->sendClose(window); }

void WizardUser::shoot(unsigned long window, const std::string& name) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d", ++step_);
  const fs::path file = shots_ / (std::string(number) + "-" + name + ".png");
  if (std::system(("import -window " + std::to_string(window) + " " + shellQuoted(file.string())).c_str()) == 0) {
    screenshots_.push_back(file);
  }
}

bool updateThroughTheWizard(WizardUser& user, int devices, std::string& failure) {
  // Staging the packages and the search come first; the search takes up to a minute.
  constexpr double kStartSeconds = 60;
  constexpr double kSearchSeconds = 90;
  constexpr double kUpdateSeconds = 180;
  const auto fail = [&] {
    failure = user.failure();
    return false;
  };
  unsigned long window = user.await(look::kWelcome, kStartSeconds);
  if (window == 0) return fail();
  user.click(window, control::kConfirm);
  if ((window = user.await(look::kLicence)) == 0) return fail();
  user.click(window, control::kConfirm);
  if ((window = user.await(look::kSelectDevice, kSearchSeconds)) == 0) return fail();
  for (int row = 0; row < devices; ++row) user.clickRow(window, control::kDeviceList, row);
  user.shoot(window, "select-device-chosen");
  user.click(window, control::kConfirm);
  for (int device = 0; device < devices; ++device) {
    if ((window = user.await(look::kStatus)) == 0) return fail();
    const bool last = device == devices - 1;
    if ((window = user.await(last ? look::kUpdateLast : look::kUpdate, kUpdateSeconds)) == 0) return fail();
    if (!last) user.click(window, control::kConfirm);
  }
  if ((window = user.await(look::kSummary)) == 0) return fail();
  user.click(window, control::kSecond);
  if (!user.awaitNoWindow(10)) {
    failure = "a wizard window still shows after the summary was closed";
    return false;
  }
  return true;
}

}  // namespace e2e
