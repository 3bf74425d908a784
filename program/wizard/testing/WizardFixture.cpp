#include "program/wizard/testing/WizardFixture.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "lang/testing/LanguageContract.h"
#include "program/wizard/WorkerThread.h"

namespace wizard_testing {

WizardFixture::WizardFixture() {
  options.setStagingRoot((env.root() / "staging").wstring());
  fs::create_directories(packageDir());
  fs::create_directories(commonDir());
  fs::copy_file(JEX_BACKGROUND, packageDir() / "mback.bmp");
  fs::copy_file(JEX_ANIMATION, commonDir() / "trdrp.avi");
  stageLanguage("en");
  stageLicence("en");
  useLanguage("en");
  context.packageVersion = updater.packageVersion;
}

void WizardFixture::TearDown() {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (abandonedWorkerRunning() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(abandonedWorkerRunning()) << "a worker that the walk let go still runs";
}

fs::path WizardFixture::packageDir() { return fs::path(options.getPackagePath()); }
fs::path WizardFixture::commonDir() { return fs::path(options.getCommonPath()); }

void WizardFixture::stageLanguage(const std::string& code, const std::string& folder) {
  const fs::path dir = commonDir() / (folder.empty() ? code : folder);
  fs::create_directories(dir);
  fs::copy_file(lang_testing::languageLibrary(JEX_LANG_DIR, code), dir / languageLibraryName(),
                fs::copy_options::overwrite_existing);
}

void WizardFixture::stageLicence(const std::string& code) {
  std::string tag = code;
  std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::toupper(c); });
  const std::string name = "EU1-A-" + tag + ".txt";
  fs::copy_file(fs::path(JEX_LICENCE_DIR) / code / name, packageDir() / name, fs::copy_options::overwrite_existing);
}

void WizardFixture::useLanguage(const std::string& code) {
  std::string error;
  module_ = ui::ResourceModule::load(lang_testing::languageLibrary(commonDir(), code).wstring(), error);
  ASSERT_NE(module_, nullptr) << error;
  gui.setResourceModule(module_.get());
}

void WizardFixture::onWindow(uint16_t templateId, std::function<void(ui::Window&)> action) {
  backend.addStep([this, templateId, action] {
    ui::Window* window = backend.findWindow(templateId);
    if (window == nullptr || !window->visible()) return false;
    action(*window);
    return true;
  });
}

void WizardFixture::when(std::function<bool()> ready, std::function<void()> action) {
  backend.addStep([ready, action] {
    if (!ready()) return false;
    action();
    return true;
  });
}

std::wstring WizardFixture::textOf(const ui::Window& window, uint32_t id) {
  const ui::Control* control = window.control(id);
  return control != nullptr ? control->text() : L"";
}

}  // namespace wizard_testing
