// The real jex-pack in an installed layout (PREFIX/bin/jex-pack beside PREFIX/lib/jex/), as the
// Debian packages lay it out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "program/testing/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

class JexPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(prefix_ / "bin");
    fs::create_directories(prefix_ / "lib" / "jex" / "common");
    fs::create_directories(package_);
    fs::copy_file(JEX_PACK_BINARY, prefix_ / "bin" / "jex-pack");
    fs::copy_file(JEX_RUNTIME, prefix_ / "lib" / "jex" / "jex-runtime");
    fs::copy_file(SFX_PROGRAM, prefix_ / "lib" / "jex" / "sfx");
    std::ofstream(package_ / "config.ini") << "[DeviceInfo]\nModelName=M612\n[Versions]\nFirmwareVersion1=M612_V082511_00\n";
  }

  testing_env::TestEnvironment env_;
  const fs::path prefix_ = env_.root() / "usr";
  const fs::path package_ = env_.root() / "package";
};

TEST_F(JexPackTest, UsesTheInstalledRuntimeStubAndCommonDirectory) {
  const fs::path jex = env_.root() / "jex";
  std::string output;
  ASSERT_EQ(env_.run(prefix_ / "bin" / "jex-pack", {"--package", package_.string(), "-o", jex.string()}), 0);
  ASSERT_EQ(env_.run(jex, {"--version"}, {}, &output), 0);
  EXPECT_THAT(output, ::testing::EndsWith("Firmware package: M612_V082511_00 for M612\n"));
}

TEST_F(JexPackTest, NamesTheOptionForADefaultThatIsNotInstalled) {
  struct Case {
    fs::path missing;
    const char* option;
  };
  for (const Case& c : {Case{"jex-runtime", "--runtime"}, Case{"sfx", "--sfx"}, Case{"common", "--common"}}) {
    const fs::path moved = env_.root() / "moved";
    fs::rename(prefix_ / "lib" / "jex" / c.missing, moved);
    const fs::path jex = env_.root() / "jex";
    std::string errors;
    EXPECT_EQ(env_.run(prefix_ / "bin" / "jex-pack", {"--package", package_.string(), "-o", jex.string()}, {},
                       nullptr, "", &errors),
              1);
    EXPECT_THAT(errors, ::testing::HasSubstr((prefix_ / "lib" / "jex" / c.missing).string() +
                                             " is not installed; give " + c.option));
    EXPECT_FALSE(fs::exists(jex));
    fs::rename(moved, prefix_ / "lib" / "jex" / c.missing);
  }
}

}  // namespace
