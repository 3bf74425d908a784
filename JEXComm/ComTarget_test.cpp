// The target against real simulated printers on loopback addresses.
#include "JEXComm/ComTarget.h"

#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Common/JEXOptions.h"
#include "JEXComm/testing/SimulatorProcess.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempDirectory.h"

namespace jexcomm {
namespace {

using testing::SimulatorProcess;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

const wchar_t* const kInfo = L"A5000750E08100020510";
const wchar_t* const kIdentifier = L"A5000750E08100020013";
const wchar_t* const kReset = L"A5000550E0820401";

Timeouts shortTimeouts() {
  Timeouts t;
  t.connect = milliseconds(300);
  t.verify = milliseconds(500);
  t.reply = milliseconds(500);
  t.fileStall = milliseconds(1000);
  t.fileResult = milliseconds(2000);
  t.probe = milliseconds(300);
  t.resolve = milliseconds(300);
  return t;
}

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

JEXDevice deviceAt(const std::string& endpoint) {
  JEXDevice device;
  device.ipAddress = wide(endpoint);
  return device;
}

class ComTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.set("JEXCOMM_DEVICES", nullptr);
    environment_.set("JEXCOMM_SCAN", nullptr);
  }

  std::unique_ptr<SimulatorProcess> sim(const std::string& listen, std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--listen", listen, "--flash-seconds", "0.2", "--restart-seconds", "0.4"});
    std::string error;
    std::unique_ptr<SimulatorProcess> process = SimulatorProcess::start(args, error);
    EXPECT_TRUE(process) << error;
    return process;
  }

  // Waits, in real time since the printer is another process, until the state file shows `text`.
  bool stateShows(const std::string& name, const std::string& text, milliseconds limit = milliseconds(5000)) {
    auto end = steady_clock::now() + limit;
    while (steady_clock::now() < end) {
      if (dir_.read(name).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }

  std::string aioOf(ComTarget& target, JEXDevice& device) {
    const uint8_t* reply = nullptr;
    int32_t length = 0;
    target.sendCommand(&device, kInfo, &reply, &length);
    std::string text(reinterpret_cast<const char*>(reply), static_cast<size_t>(length));
    size_t start = text.find("MAIN: ");
    return start == std::string::npos ? "" : text.substr(start + 6, text.find(' ', start + 6) - start - 6);
  }

  jex_testing::TempDirectory dir_;
  jex_testing::ScopedEnvironment environment_;
  JEXOptions options_;
};

TEST_F(ComTargetTest, EnumeratesTypedListedAndScannedDevicesOnceInOrder) {
  auto a = sim("127.0.0.2:0");
  ASSERT_TRUE(a);
  std::string port = std::to_string(a->port());
  auto b = sim("127.0.0.3:" + port);
  auto c = sim("127.0.0.4:" + port);
  auto d = sim("127.0.0.5:" + port, {"--pid", "0001"});
  ASSERT_TRUE(b && c && d);
  dir_.write("config.ini", "[DeviceInfo]\nVID=2c5e\nPIDs=0B36\n[Verifications]\nVerifyPIDVID=true\n");
  options_.setCfgIniPath(wide((dir_ / "config.ini").string()));
  environment_.set("JEXCOMM_DEVICES", "127.0.0.3:" + port + ", 127.0.0.2:" + port);
  environment_.set("JEXCOMM_SCAN", "127.0.0.0/29:" + port);

  ipAddressObject fits{wide("127.0.0.2:" + port)};
  ipAddressObject otherProduct{wide(" 127.0.0.5:" + port + " ")};
  ipAddressObject nobody{wide("127.0.0.6:" + port)};
  ipAddressObject notAnAddress{L"not an address!"};
  ipAddressObject fitsAgain{wide("http://127.0.0.2:" + port)};
  IpAddressArray addresses{&fits, &otherProduct, &nobody, &notAnAddress, &fitsAgain};

  ComTarget target(&options_, shortTimeouts());
  DevicePointerArray* list = nullptr;
  target.createDeviceList(&list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(target.enumerateDevices(list, &addresses), kOk);

  EXPECT_EQ(fits.status, 1);
  EXPECT_EQ(otherProduct.status, 3);
  EXPECT_EQ(nobody.status, 2);
  EXPECT_EQ(notAnAddress.status, 2);
  EXPECT_EQ(fitsAgain.status, 1);

  ASSERT_EQ(list->size(), 4u);
  const JEXDevice& typed = *(*list)[0];
  EXPECT_EQ(typed.type, 1);
  EXPECT_EQ(typed.name, wide("127.0.0.2:" + port));
  EXPECT_EQ(typed.ipAddress, wide("127.0.0.2:" + port));
  EXPECT_EQ((*list)[1]->type, 1);
  EXPECT_EQ((*list)[1]->name, wide("127.0.0.5:" + port));  // as typed, without the blanks

  const JEXDevice& listed = *(*list)[2];
  EXPECT_EQ(listed.type, 3);
  EXPECT_EQ(listed.name, wide("M612@127.0.0.3:" + port));
  EXPECT_EQ(listed.ipAddress, L"127.0.0.3");
  EXPECT_EQ(listed.portName, wide("127.0.0.3:" + port));
  EXPECT_EQ(listed.commText1, L"M612");
  EXPECT_FALSE(listed.commText2.empty());
  EXPECT_EQ(listed.commText3, wide("127.0.0.3:" + port));
  EXPECT_TRUE(listed.commFlag1);
  EXPECT_FALSE(listed.commFlag2);
  EXPECT_EQ(listed.commValue, a->port());

  const JEXDevice& scanned = *(*list)[3];
  EXPECT_EQ(scanned.type, 3);
  EXPECT_EQ(scanned.name, wide("M612@127.0.0.4:" + port));
  EXPECT_TRUE(scanned.commFlag2);

  // A copy of a record is as good as the record: the target finds the device from its fields.
  JEXDevice copy = scanned;
  EXPECT_TRUE(target.verifyDevice(&copy));

  // The same question gives the same answer in the same order.
  DevicePointerArray* again = nullptr;
  target.createDeviceList(&again);
  target.enumerateDevices(again, &addresses);
  ASSERT_EQ(again->size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ((*again)[i]->name, (*list)[i]->name);
  target.destroyDeviceList(&again);
  target.destroyDeviceList(&list);
  EXPECT_EQ(list, nullptr);
}

TEST_F(ComTargetTest, PrinterWithoutIdentifiersIsNotAFit) {
  auto printer = sim("127.0.0.2:0", {"--fault", "no-id"});
  ASSERT_TRUE(printer);
  dir_.write("config.ini", "[DeviceInfo]\nVID=2C5E\nPIDs=0B36\nVerifyPIDVID=TRUE\n");
  options_.setCfgIniPath(wide((dir_ / "config.ini").string()));
  ipAddressObject entry{wide(printer->endpoint())};
  IpAddressArray addresses{&entry};
  ComTarget target(&options_, shortTimeouts());
  DevicePointerArray list;
  target.enumerateDevices(&list, &addresses);
  EXPECT_EQ(entry.status, 3);
  ASSERT_EQ(list.size(), 1u);  // still listed: the updater's own check leaves it out
  delete list[0];

  // Without the package's switch every printer that answers fits.
  dir_.write("config.ini", "[DeviceInfo]\nVID=2C5E\nPIDs=0B36\nVerifyPIDVID=false\n");
  DevicePointerArray second;
  target.enumerateDevices(&second, &addresses);
  EXPECT_EQ(entry.status, 1);
  for (JEXDevice* device : second) delete device;
}

TEST_F(ComTargetTest, CommandRepliesFollowTheContract) {
  auto printer = sim("127.0.0.2:0");
  ASSERT_TRUE(printer);
  ComTarget target(nullptr, shortTimeouts());
  JEXDevice device = deviceAt(printer->endpoint());

  const uint8_t* reply = nullptr;
  int32_t length = -1;
  EXPECT_EQ(target.sendCommand(&device, kIdentifier, &reply, &length), kOk);
  ASSERT_EQ(length, 15);
  EXPECT_EQ(reply[11], 0x2C);
  EXPECT_EQ(reply[14], 0x36);
  EXPECT_EQ(reply[15], 0);  // a zero byte after the reply

  EXPECT_EQ(target.sendCommandEx(&device, L"a5000750e08100020510", &reply, &length, 1), kOk);
  ASSERT_GT(length, 7);
  EXPECT_EQ(reply[length], 0);
  EXPECT_EQ(aioOf(target, device), "M612_V061511_00");

  // No reply from the device: length 0, and still a zero byte to read.
  EXPECT_EQ(target.sendCommand(&device, L"A5000750E08100020099", &reply, &length), kOk);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(reply[0], 0);

  for (const wchar_t* bad : {L"", L"A50", L"A5 0007", L"XYZW"}) {
    length = -1;
    EXPECT_EQ(target.sendCommand(&device, bad, &reply, &length), kBadArgument) << bad;
    EXPECT_EQ(length, 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply[0], 0);
  }
  EXPECT_EQ(target.sendCommand(nullptr, kInfo, &reply, &length), kBadArgument);
  EXPECT_EQ(target.sendCommand(&device, kInfo, nullptr, nullptr), kBadArgument);
}

TEST_F(ComTargetTest, TwoThreadsShareOneTarget) {
  auto printer = sim("127.0.0.2:0");
  ASSERT_TRUE(printer);
  ComTarget target(nullptr, shortTimeouts());
  JEXDevice device = deviceAt(printer->endpoint());

  auto ask = [&](const wchar_t* command, int32_t expectedLength, int& failures) {
    for (int i = 0; i < 200; ++i) {
      const uint8_t* reply = nullptr;
      int32_t length = 0;
      target.sendCommand(&device, command, &reply, &length);
      // The reply must stay this thread's while the other thread makes its calls.
      bool good = (expectedLength < 0 ? length > 7 : length == expectedLength) && reply[0] == 0xA5 && reply[length] == 0;
      std::this_thread::yield();
      good = good && reply[3] == 0x50;
      if (!good || !target.verifyDevice(&device)) ++failures;
    }
  };
  int infoFailures = 0;
  int identifierFailures = 0;
  std::thread first(ask, kInfo, -1, std::ref(infoFailures));
  std::thread second(ask, kIdentifier, 15, std::ref(identifierFailures));
  first.join();
  second.join();
  EXPECT_EQ(infoFailures, 0);
  EXPECT_EQ(identifierFailures, 0);
}

TEST_F(ComTargetTest, VerifyDeviceAnswersWithinASecond) {
  auto silent = sim("127.0.0.2:0", {"--fault", "silent"});
  auto live = sim("127.0.0.3:0");
  ASSERT_TRUE(silent && live);
  ComTarget target(nullptr);  // the shipped time-outs
  JEXDevice liveDevice = deviceAt(live->endpoint());
  EXPECT_TRUE(target.verifyDevice(&liveDevice));

  for (const std::string& endpoint : {silent->endpoint(), std::string("127.0.0.9:9"), std::string("127.0.0.9")}) {
    JEXDevice device = deviceAt(endpoint);
    auto start = steady_clock::now();
    EXPECT_FALSE(target.verifyDevice(&device)) << endpoint;
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000)) << endpoint;
  }
  JEXDevice nameless;
  EXPECT_FALSE(target.verifyDevice(&nameless));
  EXPECT_FALSE(target.verifyDevice(nullptr));

  int status = live->stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);  // a clean stop on SIGTERM
  EXPECT_FALSE(target.verifyDevice(&liveDevice));  // its kept connection is dead now
}

TEST_F(ComTargetTest, ResetMakesTheDeviceGoAwayAndComeBack) {
  auto printer = sim("127.0.0.2:0");
  ASSERT_TRUE(printer);
  ComTarget target(nullptr, shortTimeouts());
  JEXDevice device = deviceAt(printer->endpoint());
  ASSERT_TRUE(target.verifyDevice(&device));

  const uint8_t* reply = nullptr;
  int32_t length = 0;
  target.sendCommand(&device, kReset, &reply, &length);
  EXPECT_EQ(length, 7);  // acknowledged before it goes
  EXPECT_FALSE(target.verifyDevice(&device));
  auto end = steady_clock::now() + milliseconds(5000);
  while (!target.verifyDevice(&device) && steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(50));
  EXPECT_TRUE(target.verifyDevice(&device));
}

TEST_F(ComTargetTest, FirmwareFileIsStreamedCheckedAndBooted) {
  auto printer = sim("127.0.0.2:0", {"--state-file", (dir_ / "state.json").string()});
  ASSERT_TRUE(printer);
  ASSERT_TRUE(
      testing::makeFirmware({"--aio", "M612_V082511_00", "--size", "1000000", "-o", (dir_ / "flash.fls").string()}));
  ComTarget target(nullptr, shortTimeouts());
  JEXDevice device = deviceAt(printer->endpoint());

  EXPECT_EQ(target.sendFile(&device, wide((dir_ / "flash.fls").string())), kOk);
  EXPECT_TRUE(stateShows("state.json", "{\"name\": \"flash.fls\", \"bytes\": 1000035, \"checksum_ok\": true}"));
  EXPECT_TRUE(stateShows("state.json", "\"restarts\": 1"));
  EXPECT_TRUE(stateShows("state.json", "\"aio\": \"M612_V082511_00\""));
  EXPECT_EQ(aioOf(target, device), "M612_V082511_00");
}

TEST_F(ComTargetTest, RefusedAndUnreadableFiles) {
  auto printer = sim("127.0.0.2:0", {"--state-file", (dir_ / "state.json").string()});
  ASSERT_TRUE(printer);
  ASSERT_TRUE(testing::makeFirmware({"--aio", "M612_V082511_00", "-o", (dir_ / "flash.fls").string()}));
  std::string image = dir_.read("flash.fls");
  image[image.size() / 2] ^= 0x01;
  dir_.write("bad.fls", image);
  ComTarget target(nullptr, shortTimeouts());
  JEXDevice device = deviceAt(printer->endpoint());

  EXPECT_EQ(target.sendFile(&device, wide((dir_ / "bad.fls").string())), kFileRefused);
  EXPECT_EQ(target.sendFile(&device, wide((dir_ / "missing.fls").string())), kFailed);
  EXPECT_EQ(target.sendFile(&device, wide(dir_.path().string())), kFailed);  // a directory
  EXPECT_EQ(target.sendFile(&device, L""), kBadArgument);
  EXPECT_TRUE(stateShows("state.json", "\"checksum_ok\": false"));
  EXPECT_EQ(aioOf(target, device), "M612_V061511_00");
}

TEST_F(ComTargetTest, DroppedTransferFailsAndTheNextCallReconnects) {
  auto printer = sim("127.0.0.2:0", {"--fault", "drop-mid-file"});
  ASSERT_TRUE(printer);
  ASSERT_TRUE(
      testing::makeFirmware({"--aio", "M612_V082511_00", "--size", "4000000", "-o", (dir_ / "flash.fls").string()}));
  ComTarget target(nullptr, shortTimeouts());
  JEXDevice device = deviceAt(printer->endpoint());
  EXPECT_EQ(target.sendFile(&device, wide((dir_ / "flash.fls").string())), kFailed);
  EXPECT_TRUE(target.verifyDevice(&device));
  EXPECT_EQ(aioOf(target, device), "M612_V061511_00");
}

TEST_F(ComTargetTest, SwitchedOffPrinterFailsEveryCall) {
  auto printer = sim("127.0.0.2:0", {"--fault", "stop-after:2", "--state-file", (dir_ / "state.json").string()});
  ASSERT_TRUE(printer);
  ComTarget target(nullptr, shortTimeouts());
  JEXDevice device = deviceAt(printer->endpoint());
  EXPECT_TRUE(target.verifyDevice(&device));
  EXPECT_TRUE(target.verifyDevice(&device));
  EXPECT_FALSE(target.verifyDevice(&device));
  const uint8_t* reply = nullptr;
  int32_t length = -1;
  EXPECT_EQ(target.sendCommand(&device, kInfo, &reply, &length), kFailed);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(stateShows("state.json", "\"power\": \"off\""));
}

}  // namespace
}  // namespace jexcomm
