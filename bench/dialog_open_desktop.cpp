// Opens the wizard's dialogs on the desktop backend, on a private X server, as the user meets
// them: doModal makes the window from the template, lays it out at 96 dpi, shows it and paints
// the background picture and the controls. A dialog ends as soon as its first paint is done (the
// window drawn and its buffer handed to the X server); the time from doModal's start to that
// point is counted. Prints the median and mean per dialog for each language.
//   dialog_open_desktop [ROUNDS [LANGUAGE...]]
// A round opens the ten wizard templates 102, 129..137; the languages are en, ja and zh_TW
// unless named.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "lang/testing/LanguageContract.h"
#include "platform/Text.h"
#include "ui/Bitmap.h"
#include "ui/DesktopBackendLoader.h"
#include "ui/Dialog.h"
#include "ui/DialogLayoutScaler.h"
#include "ui/DialogUnits.h"
#include "ui/Gui.h"
#include "ui/ResourceModule.h"
#include "ui/testing/Xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kTemplates[] = {102, 129, 130, 131, 132, 133, 134, 135, 136, 137};
constexpr uint32_t kTitleString = 1005;

// A wizard dialog's common frame (layout, title, picture, white controls) that ends itself once
// its first paint is done.
class FirstPaintDialog final : public ui::Dialog {
 public:
  FirstPaintDialog(ui::Gui& gui, uint16_t templateId, const ui::Bitmap& background)
      : Dialog(gui, templateId), background_(background) {}

  Clock::time_point painted;
  std::string layoutError;

 protected:
  bool onInitDialog() override {
    if (!scaler_.apply(*window(), templateId(), ui::kLayoutDpi, *gui().resources(), layoutError)) {
      endDialog(ui::kResultFailed);
      return true;
    }
    setTitle(loadString(kTitleString));
    return true;
  }
  bool onEraseBackground(ui::Canvas& canvas) override {
    canvas.drawBitmap(background_, 0, 0, background_.width, background_.height);
    return true;
  }
  std::optional<ui::Color> onControlColor(const ui::Control&) override { return ui::kWhite; }
  // The dialog paints before its controls do; the posted task runs once the whole window is drawn.
  void onPaint(ui::Canvas&) override {
    if (paintSeen_) return;
    paintSeen_ = true;
    gui().post([this] {
      painted = Clock::now();
      endDialog(ui::kResultOk);
    });
  }
  void onDestroy() override { scaler_.restore(); }

 private:
  const ui::Bitmap& background_;
  ui::DialogLayoutScaler scaler_;
  bool paintSeen_ = false;
};

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double meanOf(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
  std::vector<std::string> languages(argv + std::min(argc, 2), argv + argc);
  if (languages.empty()) languages = {"en", "ja", "zh_TW"};
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: dialog_open_desktop [ROUNDS [LANGUAGE...]]\n");
    return 2;
  }

  ui::testing::Xvfb server;
  if (server.display().empty()) {
    std::fprintf(stderr, "dialog_open_desktop: no Xvfb could be started\n");
    return 1;
  }
  std::string error;
  std::unique_ptr<ui::Backend> backend = ui::loadDesktopBackend(platform::fromUtf8(GUI_DESKTOP_MODULE), error);
  ui::Bitmap background;
  if (!backend || !ui::loadBitmapFile(platform::fromUtf8(JEX_BACKGROUND), background, error)) {
    std::fprintf(stderr, "dialog_open_desktop: %s\n", error.c_str());
    return 1;
  }
  ui::Gui gui(*backend);

  std::printf("Xvfb %s, %d rounds of %zu dialogs per language\n", server.display().c_str(), rounds,
              std::size(kTemplates));
  for (const std::string& code : languages) {
    const std::string library = lang_testing::languageLibrary(JEX_LANG_DIR, code).string();
    std::unique_ptr<ui::ResourceModule> module = ui::ResourceModule::load(platform::fromUtf8(library), error);
    if (!module) {
      std::fprintf(stderr, "dialog_open_desktop: %s\n", error.c_str());
      return 1;
    }
    gui.setResourceModule(module.get());
    std::vector<double> toFirstPaint;
    for (int round = 0; round <= rounds; ++round) {
      for (uint16_t id : kTemplates) {
        FirstPaintDialog dialog(gui, id, background);
        const Clock::time_point start = Clock::now();
        if (dialog.doModal() != ui::kResultOk) {
          std::fprintf(stderr, "dialog_open_desktop: %s template %u: %s%s\n", code.c_str(), id,
                       dialog.error().c_str(), dialog.layoutError.c_str());
          return 1;
        }
        // The first round warms the font caches and the X server and is not counted.
        if (round > 0) toFirstPaint.push_back(std::chrono::duration<double, std::milli>(dialog.painted - start).count());
      }
    }
    gui.setResourceModule(nullptr);
    std::printf("%s: median_ms_to_first_paint=%.3f mean_ms_to_first_paint=%.3f\n", code.c_str(),
                medianOf(toFirstPaint), meanOf(toFirstPaint));
  }
  return 0;
}
