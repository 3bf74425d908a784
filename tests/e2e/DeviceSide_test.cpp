// The whole device side for real: Updater.so, loaded by path, loads JEXComm.so from the common
// directory and drives simulated printers over loopback through the package's update sequence.
// Time is real here (the printers are other processes), so the printers restart in about a
// second and the packages allow a few seconds.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Common/JEXOptions.h"
#include "JEXComm/testing/SimulatorProcess.h"
#include "Updater/IUpdater.h"
#include "platform/DynamicLibrary.h"
#include "platform/Text.h"
#include "testing/PrivateMachine.h"

namespace {

namespace fs = std::filesystem;
using jexcomm::testing::SimulatorProcess;

std::wstring wide(const std::string& text) { return platform::fromUtf8(text); }

std::string configWith(int flashTimeout) {
  return "[DeviceInfo]\nVendor=Talvern\nModelName=M612\nVID=2C5E\nPIDs=0B36\n"
         "[Versions]\nFirmwareVersion1=M612_V082511_00\n"
         "[UpdateSequence]\n01Cmds=A5000550E0820401:A5000450E08200:0\n02Exec=POR_ALERT:0\n03Files=flash.fls:0\n"
         "[Verifications]\nExactModelMatch=true\nVerifyPIDVID=true\nCheckSpr=true\nSprList=\n"
         "[Timers]\nFlashTimeout=" +
         std::to_string(flashTimeout) + "\nBootTimeout=1\nRetryTimeout=1\nRetries=1\n";
}

int lastProgress = -1;
void recordProgress(int32_t percent) { lastProgress = percent; }

// A staged run: Package/ with the configuration and firmware and Common/ with JEXComm.so under
// a private TEMP, and the updater. The registry (logging on) and the log file live in a private
// machine of the whole process: each library keeps the log file it found first.
class UpdaterEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (machine_ != nullptr) return;
    machine_ = std::make_unique<jex_testing::PrivateMachine>("log");
    machine_->enableLogging();
  }

  void SetUp() override {
    environment_.set("TEMP", dir_.path().string());
    environment_.set("JEXCOMM_DEVICES", nullptr);
    environment_.set("JEXCOMM_SCAN", nullptr);
    logStart_ = jex_testing::readFile(machine_->logFile()).size();
    ASSERT_EQ(options_.createDirs(), 0);
    options_.setCfgIniPath(options_.getPackagePath() + L"config.ini");
    fs::copy_file(JEXCOMM_SO, fs::path(options_.getCommonPath()) / "JEXComm.so");
    fs::copy_file(JEX_SAMPLE_CONFIG, packageFile("config.ini"));
    fs::copy_file(JEX_SAMPLE_FIRMWARE, packageFile("flash.fls"));

    platform::LibraryHandle library = platform::loadLibrary(wide(JEX_UPDATER_SO));
    ASSERT_NE(library, nullptr);
    auto factory = reinterpret_cast<DllGetUpdaterFunction>(platform::findSymbol(library, "DllGetUpdater"));
    ASSERT_NE(factory, nullptr);
    updater_ = factory();
    ASSERT_NE(updater_, nullptr);
    ASSERT_EQ(updater_->initialize(&options_), 0);
  }

  void TearDown() override {
    options_.clearDeviceList();
    delete updater_;
  }

  fs::path packageFile(const std::string& name) { return fs::path(options_.getPackagePath()) / name; }

  std::unique_ptr<SimulatorProcess> sim(const std::string& listen, std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--listen", listen, "--flash-seconds", "0.3", "--restart-seconds", "1"});
    std::string error;
    std::unique_ptr<SimulatorProcess> process = SimulatorProcess::start(args, error);
    EXPECT_TRUE(process) << error;
    return process;
  }

  // What was logged since the test began.
  std::string log() { return jex_testing::readFile(machine_->logFile()).substr(logStart_); }

  // The compatible devices, found through the updater as the program asks for them.
  std::vector<JEXDevice> enumerate(IpAddressArray* addresses) {
    DevicePointerArray* list = nullptr;
    updater_->createDeviceList(&list);
    EXPECT_EQ(updater_->enumerateCompatibleDevices(&options_, list, addresses), 0);
    std::vector<JEXDevice> devices;
    for (JEXDevice* d : *list) devices.push_back(*d);
    updater_->destroyDeviceList(&list);
    return devices;
  }

  // Removed when the process ends: the libraries keep writing to it until then.
  static inline std::unique_ptr<jex_testing::PrivateMachine> machine_;
  jex_testing::TempDirectory dir_;
  jex_testing::ScopedEnvironment environment_;
  size_t logStart_ = 0;
  JEXOptions options_;
  IUpdater* updater_ = nullptr;
};

TEST_F(UpdaterEndToEnd, FindsUpdatesAndConfirmsAPrinter) {
  auto typed = sim("127.0.0.2:0");
  ASSERT_TRUE(typed);
  std::string port = std::to_string(typed->port());
  auto listed = sim("127.0.0.3:" + port, {"--state-file", (dir_ / "listed.json").string()});
  auto scanned = sim("127.0.0.4:" + port);
  auto otherModel = sim("127.0.0.5:" + port, {"--model", "M700"});
  auto otherProduct = sim("127.0.0.6:" + port, {"--pid", "0B37"});
  ASSERT_TRUE(listed && scanned && otherModel && otherProduct);
  environment_.set("JEXCOMM_DEVICES", "127.0.0.3:" + port);
  environment_.set("JEXCOMM_SCAN", "127.0.0.0/29:" + port);
  ipAddressObject typedEntry{wide(typed->endpoint())};
  ipAddressObject productEntry{wide(otherProduct->endpoint())};
  ipAddressObject nobodyEntry{wide("127.0.0.7:" + port)};
  IpAddressArray addresses{&typedEntry, &productEntry, &nobodyEntry};

  std::vector<JEXDevice> devices = enumerate(&addresses);
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].type, 1);
  EXPECT_EQ(devices[0].name, wide(typed->endpoint()));
  EXPECT_EQ(devices[1].name, wide("M612@" + listed->endpoint()));
  EXPECT_EQ(devices[2].name, wide("M612@" + scanned->endpoint()));
  for (const JEXDevice& d : devices) EXPECT_EQ(d.currVer, L"M612_V061511_00");
  EXPECT_EQ(typedEntry.status, 1);
  EXPECT_EQ(productEntry.status, 3);
  EXPECT_EQ(nobodyEntry.status, 2);

  options_.addDeviceToList(devices[1]);
  EXPECT_TRUE(updater_->isPackageNewerThanDevice(&options_, 0));
  EXPECT_EQ(updater_->update(&options_, 0, recordProgress, false), 0);
  EXPECT_GT(lastProgress, 0);
  EXPECT_LT(lastProgress, 100);
  EXPECT_FALSE(updater_->isPackageNewerThanDevice(&options_, 0));
  std::wstring version;
  updater_->getDeviceVersionString(&options_, 0, version);
  EXPECT_EQ(version, L"M612_V082511_00");

  std::string state = dir_.read("listed.json");
  EXPECT_NE(state.find("\"aio\": \"M612_V082511_00\""), std::string::npos) << state;
  EXPECT_NE(state.find("{\"name\": \"flash.fls\", \"bytes\": 1048611, \"checksum_ok\": true}"), std::string::npos);
  EXPECT_NE(state.find("\"restarts\": 2"), std::string::npos);
  EXPECT_NE(log().find("Update completed!"), std::string::npos);
}

TEST_F(UpdaterEndToEnd, PrintersThatCannotBeCheckedAreLeftOut) {
  auto good = sim("127.0.0.2:0");
  ASSERT_TRUE(good);
  std::string port = std::to_string(good->port());
  auto garbage = sim("127.0.0.3:" + port, {"--fault", "garbage-info"});
  auto noId = sim("127.0.0.4:" + port, {"--fault", "no-id"});
  auto switchedOff = sim("127.0.0.5:" + port, {"--fault", "stop-after:1"});
  ASSERT_TRUE(garbage && noId && switchedOff);
  environment_.set("JEXCOMM_DEVICES", "127.0.0.3:" + port + ",127.0.0.5:" + port);
  ipAddressObject goodEntry{wide(good->endpoint())};
  ipAddressObject noIdEntry{wide(noId->endpoint())};
  IpAddressArray addresses{&goodEntry, &noIdEntry};

  std::vector<JEXDevice> devices = enumerate(&addresses);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, wide(good->endpoint()));
  EXPECT_EQ(noIdEntry.status, 3);
  std::string text = log();
  EXPECT_NE(text.find("Envalid Model Name ()"), std::string::npos);
  EXPECT_NE(text.find("Unable to read VID and PID from the Device"), std::string::npos);
  EXPECT_NE(text.find("Unable to verify device"), std::string::npos);
}

struct FaultCase {
  const char* name;
  std::vector<std::string> simArgs;
  int flashTimeout;
  int32_t result;
  const char* logLine;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class UpdaterFault : public UpdaterEndToEnd, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UpdaterFault, EndsWithItsResultAndLogLine) {
  const FaultCase& c = GetParam();
  std::ofstream(packageFile("config.ini")) << configWith(c.flashTimeout);
  auto printer = sim("127.0.0.2:0", c.simArgs);
  ASSERT_TRUE(printer);
  JEXDevice device;
  device.type = 1;
  device.name = device.ipAddress = wide(printer->endpoint());
  options_.addDeviceToList(device);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(updater_->update(&options_, 0, nullptr, false), c.result);
  // Within the package's time limits: the update's own time, a boot wait and one retry.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(c.flashTimeout + 2 + 2 + 2));
  EXPECT_NE(log().find(c.logLine), std::string::npos) << c.logLine;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UpdaterFault,
    ::testing::Values(FaultCase{"busy", {"--fault", "busy"}, 10, 9, "Printer Busy - Update Failed!"},
                      FaultCase{"silent", {"--fault", "silent"}, 10, 13, "Unable to verify device - Communication Error"},
                      FaultCase{"noReply", {"--fault", "no-reply:reset"}, 10, 9, "No Response"},
                      FaultCase{"wrongReply", {"--fault", "wrong-reply:reset"}, 10, 9, "Invalid Response=A5000450E08FFF"},
                      FaultCase{"neverRestart", {"--fault", "never-restart"}, 3, 9, "Device did not POR."},
                      FaultCase{"lateRestart", {"--fault", "late-restart:8"}, 3, 9, "Device did not POR."},
                      FaultCase{"dropMidFile", {"--fault", "drop-mid-file"}, 4, 9, "Update Failed!"},
                      FaultCase{"keepOldVersion", {"--fault", "keep-old-version"}, 10, 9, "Update Failed!"},
                      FaultCase{"revision", {"--spr", "R"}, 10, 12, "Revision Mismatch"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
