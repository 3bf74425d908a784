#include "tools/jex-printer-sim/CommandLine.h"

#include <gtest/gtest.h>

namespace printersim {
namespace {

TEST(SimCommandLine, ServeDefaults) {
  CommandLine line = parseCommandLine({"serve", "--listen", "127.0.0.2"});
  ASSERT_EQ(line.error, "");
  EXPECT_EQ(line.action, CommandLine::Action::Serve);
  EXPECT_EQ(line.serve.address, "127.0.0.2");
  EXPECT_EQ(line.serve.port, jexcomm::kDefaultPort);
  EXPECT_EQ(line.serve.settings.identity.model, "M612");
  EXPECT_EQ(line.serve.settings.versions.aio, "M612_V061511_00");
  EXPECT_EQ(line.serve.settings.vendor, 0x2C5E);
  EXPECT_EQ(line.serve.settings.product, 0x0B36);
}

TEST(SimCommandLine, ServeOptions) {
  CommandLine line = parseCommandLine({"serve", "--listen", "127.0.0.3:0", "--model", "M700", "--spr", "R",
                                       "--vid", "1234", "--pid", "ff", "--flash-seconds", "0.25",
                                       "--restart-seconds", "1", "--fault", "busy", "--fault", "stop-after:4",
                                       "--panel", "PN.082511 00X01", "--state-file", "s.json"});
  ASSERT_EQ(line.error, "");
  const ServeOptions& s = line.serve;
  EXPECT_EQ(s.port, 0);
  EXPECT_EQ(s.settings.versions.aio, "M700_R061511_00");
  EXPECT_EQ(s.settings.versions.panel, "PN.082511 00X01");
  EXPECT_EQ(s.settings.vendor, 0x1234);
  EXPECT_EQ(s.settings.product, 0x00FF);
  EXPECT_DOUBLE_EQ(s.settings.flashSeconds, 0.25);
  EXPECT_TRUE(s.settings.faults.busy);
  EXPECT_EQ(s.settings.faults.stopAfter, 4u);
  EXPECT_EQ(s.stateFile, "s.json");
}

TEST(SimCommandLine, MakeFirmware) {
  CommandLine line = parseCommandLine({"mkfw", "--aio", "M612_V082511_00", "--size", "8388608", "-o", "fw.fls"});
  ASSERT_EQ(line.error, "");
  EXPECT_EQ(line.action, CommandLine::Action::MakeFirmware);
  EXPECT_EQ(line.makeFirmware.size, 8388608u);
  EXPECT_EQ(line.makeFirmware.output, "fw.fls");
}

TEST(SimCommandLine, Errors) {
  const std::vector<std::vector<std::string>> bad = {
      {"print"},
      {"serve"},
      {"serve", "--listen", "printer.local"},
      {"serve", "--listen", "127.0.0.2:70000"},
      {"serve", "--listen", "127.0.0.2", "--vid", "12345"},
      {"serve", "--listen", "127.0.0.2", "--spr", "RR"},
      {"serve", "--listen", "127.0.0.2", "--aio", "NOUNDERSCORE", "--spr", "R"},
      {"serve", "--listen", "127.0.0.2", "--restart-seconds", "-1"},
      {"serve", "--listen", "127.0.0.2", "--fault", "loud"},
      {"serve", "--listen", "127.0.0.2", "--aio", "has blank"},
      {"serve", "--listen", "127.0.0.2", "--size", "1"},
      {"serve", "--listen"},
      {"mkfw", "-o", "fw.fls"},
      {"mkfw", "--aio", "M612_V082511_00"},
  };
  for (const auto& args : bad) {
    EXPECT_NE(parseCommandLine(args).error, "") << args.size() << " " << args.back();
  }
}

}  // namespace
}  // namespace printersim
