#pragma once
// What the wizard's in-process tests stand on: the scripted updater and options of the run
// library's tests, a staging directory whose package holds the background picture and the
// English licence and whose common directory holds the language libraries and the searching
// animation of the build, the headless backend measuring with the real fonts, a GUI with the
// English library, and a context for the dialogs. The user is played by steps on the windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "program/wizard/WizardContext.h"
#include "program/run/testing/RunFixture.h"
#include "ui/Gui.h"
#include "ui/HeadlessBackend.h"
#include "ui/ResourceModule.h"
#include "ui/Window.h"

namespace wizard_testing {

namespace fs = std::filesystem;

class WizardFixture : public run_testing::RunFixture {
 protected:
  WizardFixture();
  // Waits for the workers that a walk let go (a search still running when the user left): they
  // use the fixture until they end.
  void TearDown() override;

  // The staging root's Package/ and Common/ directories.
  fs::path packageDir();
  fs::path commonDir();
  // Puts the language library of `code` ("en", "pt_BR", ...) into the common directory under
  // the folder name `folder` (the code when empty).
  void stageLanguage(const std::string& code, const std::string& folder = "");
  // Puts the licence text of the build for the language `code` ("en", "pt_BR", ...) into the
  // package directory, as EU1-A-<CODE>.txt.
  void stageLicence(const std::string& code);
  // The GUI's resources from the staged library of `code`.
  void useLanguage(const std::string& code);

  // The user's next action on the window of a template, once that window shows.
  void onWindow(uint16_t templateId, std::function<void(ui::Window&)> action);
  // A step that waits until `ready` holds, then acts.
  void when(std::function<bool()> ready, std::function<void()> action);
  // The text of a control of a window, empty when there is no such control.
  static std::wstring textOf(const ui::Window& window, uint32_t id);
  // The string of the GUI's language library.
  std::wstring text(uint32_t stringId) const { return module_ ? module_->loadString(stringId) : L""; }

  ui::HeadlessBackend backend;
  ui::Gui gui{backend};
  wizard::WizardContext context{options, updater, gui};

 private:
  std::unique_ptr<ui::ResourceModule> module_;
};

}  // namespace wizard_testing
