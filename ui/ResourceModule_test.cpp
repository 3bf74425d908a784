// Loading a language library: by full path only, through its one export; every failure names
// the library and what is wrong with it.
#include "ui/ResourceModule.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace ui {
namespace {

TEST(ResourceModuleTest, LoadsTheLibraryByFullPathAndReadsItsResources) {
  std::string error;
  auto module = ResourceModule::load(platform::fromUtf8(UI_TEST_LANGUAGE), error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(module->loadString(1005), L"JEX Firmware Update");
  DialogTemplate dialog;
  EXPECT_TRUE(module->loadDialog(202, dialog, error)) << error;
}

TEST(ResourceModuleTest, BadLibrariesAreErrorsNamingThem) {
  const std::string missing = std::string(UI_TEST_LANGUAGE) + ".missing";
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {missing, "language library " + missing + ": cannot be loaded"},
      {"TestLanguage.so", "language library TestLanguage.so: cannot be loaded"},
      {UI_NO_RESOURCES_LIBRARY, std::string("language library ") + UI_NO_RESOURCES_LIBRARY + ": has no JexLanguageResources"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_EQ(ResourceModule::load(platform::fromUtf8(c.path), error), nullptr);
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
}  // namespace ui
