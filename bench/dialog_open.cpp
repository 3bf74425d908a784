// Opens dialogs headless as the wizard does (template parse, window and controls, layout at
// 96 dpi with FreeType metrics, close) and prints the median time per dialog and per round of
// ten dialogs.
//   dialog_open [LANGUAGE_LIBRARY [ROUNDS]]
// With a language library (full path) the ten wizard templates 102, 129..137 are opened; without
// one, the test library's templates in turn, ten to a round.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "ui/Dialog.h"
#include "ui/DialogLayoutScaler.h"
#include "ui/Gui.h"
#include "ui/HeadlessBackend.h"
#include "ui/ResourceModule.h"

namespace {

constexpr int kDialogsPerRound = 10;

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string library = argc > 1 ? argv[1] : UI_TEST_LANGUAGE;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  std::vector<uint16_t> templates = {102, 129, 130, 131, 132, 133, 134, 135, 136, 137};
  if (argc <= 1) templates = {201, 202, 203, 201, 202, 203, 201, 202, 203, 201};
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: dialog_open [LANGUAGE_LIBRARY [ROUNDS]]\n");
    return 2;
  }
  std::string error;
  std::unique_ptr<ui::ResourceModule> module = ui::ResourceModule::load(platform::fromUtf8(library), error);
  if (!module) {
    std::fprintf(stderr, "dialog_open: %s\n", error.c_str());
    return 1;
  }
  ui::HeadlessBackend backend;
  ui::Gui gui(backend);
  gui.setResourceModule(module.get());

  std::vector<double> perDialog;
  std::vector<double> perRound;
  std::vector<double> parseOnly;
  for (int round = 0; round <= rounds; ++round) {
    double roundMs = 0;
    for (uint16_t id : templates) {
      const auto start = std::chrono::steady_clock::now();
      ui::Dialog dialog(gui, id);
      ui::DialogLayoutScaler scaler;
      if (!dialog.create() || !scaler.apply(*dialog.window(), id, ui::kLayoutDpi, *module, error)) {
        std::fprintf(stderr, "dialog_open: template %u: %s%s\n", id, dialog.error().c_str(), error.c_str());
        return 1;
      }
      scaler.restore();
      dialog.destroy();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      const auto parseStart = std::chrono::steady_clock::now();
      ui::DialogTemplate parsed;
      module->loadDialog(id, parsed, error);
      const double parseMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - parseStart).count();
      // The first round warms the font caches and is not counted.
      if (round == 0) continue;
      perDialog.push_back(ms);
      parseOnly.push_back(parseMs);
      roundMs += ms;
    }
    if (round > 0) perRound.push_back(roundMs);
  }
  std::printf("library %s, %d rounds of %d dialogs\n", library.c_str(), rounds, kDialogsPerRound);
  std::printf("median_ms_per_dialog=%.4f median_ms_per_round=%.4f median_ms_parse_only=%.4f\n", medianOf(perDialog),
              medianOf(perRound), medianOf(parseOnly));
  return 0;
}
