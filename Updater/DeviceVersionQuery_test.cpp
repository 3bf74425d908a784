#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "Updater/DeviceCommands.h"
#include "Updater/ISDUpdater.h"
#include "Updater/testing/FakeComTarget.h"
#include "Updater/testing/UpdaterTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Contains;
using ::testing::Not;

constexpr const char* kTrace = "ISDUpdater::getDeviceVersionString(): ";
constexpr const char* kRetrying = "Unable to read FW version from the device.  Retrying...";
const std::string kAllThree =
    "[Versions]\nFirmwareVersion1=M612_V082511_00\nFirmwareVersion2=PNL.0123\nFirmwareVersion3=FS_V1\n";

class DeviceVersionQuery : public ::testing::Test {
 protected:
  std::wstring version() {
    std::wstring text = L"stale";
    updater.getDeviceVersionString(&world.options, index, text);
    return text;
  }
  std::vector<std::string> messages() { return world.messagesOf(kTrace); }

  UpdaterTestWorld world;
  FakeComTarget* target = new FakeComTarget;
  ISDUpdater updater{target};
  int32_t index = world.addDevice(L"printer");
  FakeDevice& device = target->device(L"printer");
  const ReplyBytes info = informationReply(" X m612_v082511_00abc Y Z pnl.0123456 rest");
  const ReplyBytes flashScan = bytesOf("fs_v123456");  // exactly 10 bytes
};

TEST_F(DeviceVersionQuery, AioOnlyAsksOnceAndUpperCases) {
  world.writeConfig("; package\n[Versions]\nFirmwareVersion1=M612_V082511_00\n");
  device.reply(kInformationQuery, info);
  EXPECT_EQ(version(), L"M612_V082511_00");
  EXPECT_THAT(target->commandsSent(), ElementsAre(kInformationQuery));
  EXPECT_THAT(messages(), ElementsAre("Verifying device=printer", "AIO Firmware version=m612_v082511_00"));
}

TEST_F(DeviceVersionQuery, AllThreeComponentsJoinedInOrder) {
  world.writeConfig(kAllThree);
  device.reply(kInformationQuery, info).reply(kStatusProbe, bytesOf("ok")).reply(kFlashScanVersionQuery, flashScan);
  EXPECT_EQ(version(), L"M612_V082511_00|PNL.0123|FS_V123456");
  EXPECT_THAT(target->commandsSent(), ElementsAre(kInformationQuery, kStatusProbe, kFlashScanVersionQuery));
  EXPECT_EQ(target->calls().back().option, 1);
  EXPECT_THAT(messages(), ElementsAre("Verifying device=printer", "AIO Firmware version=m612_v082511_00",
                                      "Op Panel Firmware version=pnl.0123", "Flash Scan Firmware version=fs_v123456"));
}

TEST_F(DeviceVersionQuery, WithoutAioThereIsNoLeadingBar) {
  world.writeConfig("[Versions]\nFirmwareVersion2=PNL.0123\nFirmwareVersion3=FS_V1\n");
  device.reply(kInformationQuery, info).reply(kStatusProbe, bytesOf("ok")).reply(kFlashScanVersionQuery, flashScan);
  EXPECT_EQ(version(), L"PNL.0123|FS_V123456");
}

TEST_F(DeviceVersionQuery, WithoutVersionKeysStillAsksAndAnswersEmpty) {
  world.writeConfig("[Versions]\nFirmwareVersion1=\nFirmwareVersion2=,\n");
  device.reply(kInformationQuery, info);
  EXPECT_EQ(version(), L"");
  EXPECT_THAT(target->commandsSent(), ElementsAre(kInformationQuery));
}

TEST_F(DeviceVersionQuery, PanelWithDotAtIndexTwoJoinsTheNextToken) {
  world.writeConfig("[Versions]\nFirmwareVersion1=M612_V082511_00\nFirmwareVersion2=12.345678 9ABC\n");
  device.reply(kInformationQuery, informationReply(" X m612_v082511_00 Y Z 12.345678 9axbc"));
  EXPECT_EQ(version(), L"M612_V082511_00|12.345678.9ABC");
  EXPECT_THAT(messages(), Not(Contains(testing::StartsWith("Op Panel Firmware version="))));
}

TEST_F(DeviceVersionQuery, FlashScanPollsAfterPreparationOneSecondApart) {
  world.writeConfig("[Versions]\nFirmwareVersion3=FS_V1\n");
  const ReplyBytes nineBytes = bytesOf("fs_v12345");
  const int64_t start = world.nowSeconds();
  device.reply(kInformationQuery, info).reply(kStatusProbe, bytesOf("ok"));
  device.reply(kFlashScanVersionQuery, nineBytes).reply(kFlashScanVersionQuery, flashScan, start + 3);
  EXPECT_EQ(version(), L"FS_V123456");
  // The first query, the two preparation commands, then polls at start, +1, +2 and +3.
  EXPECT_THAT(target->commandsSent(),
              ElementsAre(kInformationQuery, kStatusProbe, kFlashScanVersionQuery, kFlashScanPreparation1,
                          kFlashScanPreparation2, kFlashScanVersionQuery, kFlashScanVersionQuery,
                          kFlashScanVersionQuery, kFlashScanVersionQuery));
  EXPECT_EQ(world.nowSeconds(), start + 4);  // each poll is followed by its one-second sleep
}

TEST_F(DeviceVersionQuery, NineByteFlashScanRepliesNeverCountAndThePartialTextIsReturned) {
  world.writeConfig(kAllThree);
  const int64_t start = world.nowSeconds();
  device.reply(kInformationQuery, info).reply(kStatusProbe, bytesOf("ok"));
  device.reply(kFlashScanVersionQuery, bytesOf("fs_v12345"));
  EXPECT_EQ(version(), L"M612_V082511_00|PNL.0123");
  EXPECT_EQ(world.nowSeconds(), start + 3 * 30);
  const auto texts = messages();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unable to read Flash Scan FW version from the device"), 3);
  EXPECT_EQ(texts.back(), "After 3 attempts the FW version was unable to be read from the device.");
}

TEST_F(DeviceVersionQuery, BusyDeviceFailsTheFlashScanPart) {
  world.writeConfig("[Versions]\nFirmwareVersion3=FS_V1\n");
  device.reply(kInformationQuery, info);
  EXPECT_EQ(version(), L"");
  EXPECT_THAT(messages(), Contains("Printer Busy - Unable to read Flash Scan FW version from the device"));
  EXPECT_THAT(target->commandsSent(), Not(Contains(kFlashScanVersionQuery)));
}

TEST_F(DeviceVersionQuery, AnswerOnlyOnTheThirdAttempt) {
  world.writeConfig("[Versions]\nFirmwareVersion1=M612_V082511_00\n");
  device.replyOnce(kInformationQuery, {}).replyOnce(kInformationQuery, {}).reply(kInformationQuery, info);
  const int64_t start = world.nowSeconds();
  EXPECT_EQ(version(), L"M612_V082511_00");
  EXPECT_EQ(target->commandsSent().size(), 3u);
  EXPECT_EQ(world.nowSeconds(), start);  // no pause between attempts
  // The ellipsis that ends the two "Retrying" lines reaches the 8-bit log as three dots;
  // nothing else is written for the failed attempts.
  EXPECT_THAT(messages(), ElementsAre("Verifying device=printer", kRetrying, kRetrying,
                                      "AIO Firmware version=m612_v082511_00"));
}

TEST_F(DeviceVersionQuery, InvalidFramesFailEveryAttempt) {
  world.writeConfig("[Versions]\nFirmwareVersion1=M612_V082511_00\n");
  ReplyBytes wrongGroup = info;
  wrongGroup[5] = 0x82;
  device.reply(kInformationQuery, wrongGroup);
  EXPECT_EQ(version(), L"");
  EXPECT_THAT(messages(), ElementsAre("Verifying device=printer", "Invalid data returned", kRetrying,
                                      "Invalid data returned", kRetrying, "Invalid data returned",
                                      "After 3 attempts the FW version was unable to be read from the device."));
}

TEST_F(DeviceVersionQuery, PanelFailureFailsTheAttemptEvenWhenFlashScanSucceeds) {
  world.writeConfig(kAllThree);
  device.reply(kInformationQuery, informationReply(" X m612_v082511_00 Y Z"))
      .reply(kStatusProbe, bytesOf("ok"))
      .reply(kFlashScanVersionQuery, flashScan);
  EXPECT_EQ(version(), L"M612_V082511_00|FS_V123456");
  const auto texts = messages();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Failed to read Op Panel Firmware version!"), 3);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Flash Scan Firmware version=fs_v123456"), 3);
}

TEST_F(DeviceVersionQuery, ValidFrameWithoutAnAioTokenFailsTheAttempt) {
  world.writeConfig("[Versions]\nFirmwareVersion1=M612_V082511_00\n");
  device.reply(kInformationQuery, informationReply(" X"));
  EXPECT_EQ(version(), L"");
  const auto texts = messages();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Failed to read AIO Firmware version!"), 3);
}

TEST_F(DeviceVersionQuery, SilentDeviceIsNotAsked) {
  world.writeConfig(kAllThree);
  device.away(0, 1'000'000);
  EXPECT_EQ(version(), L"");
  EXPECT_TRUE(target->commandsSent().empty());
  EXPECT_THAT(messages(), ElementsAre("Unable to verify device"));
}

TEST_F(DeviceVersionQuery, BothTracesCarryTheSameName) {
  world.writeConfig("[Versions]\nFirmwareVersion1=M612_V082511_00\n");
  device.reply(kInformationQuery, info);
  version();
  const std::string text = world.logText();
  size_t entries = 0;
  for (size_t at = text.find(std::string("+") + kTrace); at != std::string::npos;
       at = text.find(std::string("+") + kTrace, at + 1))
    ++entries;
  EXPECT_EQ(entries, 2u);
}

}  // namespace
