#include <gtest/gtest.h>

#include "Updater/DeviceExchange.h"
#include "Updater/DeviceIdentifiers.h"
#include "Updater/DeviceText.h"
#include "Updater/InformationReply.h"
#include "Updater/testing/FakeComTarget.h"
#include "Updater/testing/UpdaterTestSupport.h"

namespace {

using Tokens = std::vector<std::wstring>;

TEST(InformationReply, FrameCheck) {
  const ReplyBytes good = {0xA5, 0x00, 0x07, 0x50, 0xE0, 0x81, 0x00};
  EXPECT_TRUE(isValidInformationReply(good));
  EXPECT_FALSE(isValidInformationReply(ReplyBytes(good.begin(), good.end() - 1)));
  for (size_t byte : {0, 3, 4, 5}) {
    ReplyBytes bad = good;
    bad[byte] ^= 0x01;
    EXPECT_FALSE(isValidInformationReply(bad)) << byte;
  }
}

TEST(InformationReply, TokensRunToTheFirstZeroByteAfterTheFrame) {
  // Zero bytes at 1 and 6 do not end the text; the one in the payload does.
  ReplyBytes reply = {0xA5, 0x00, 0x07, 0x50, 0xE0, 0x81, 0x00};
  const std::string payload = std::string(" a\r\nb  c\n", 9) + std::string(1, '\0') + " d";
  reply.insert(reply.end(), payload.begin(), payload.end());
  const Tokens tokens = informationTokens(reply);
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0], (std::wstring{L'\xA5', L'\x10', L'\x07', L'\x50', L'\xE0', L'\x81', L'\x10'}));
  EXPECT_EQ(tokens[1], L"a");
  EXPECT_EQ(tokens[2], L"b");
  EXPECT_EQ(tokens[3], L"c");
}

TEST(InformationReply, AioVersionEndsTwoCharactersAfterItsLastUnderscore) {
  EXPECT_EQ(deviceAioVersion(L"M612_V082511_00ABC"), L"M612_V082511_00");
  EXPECT_EQ(deviceAioVersion(L"M612_V082511_0"), L"M612_V082511_0");
  EXPECT_EQ(deviceAioVersion(L"NOUNDERSCORE"), L"NO");
}

TEST(InformationReply, PanelVersionShapes) {
  using Shape = DevicePanelVersion::Shape;
  const auto panel = [](Tokens tokens) { return devicePanelVersion(tokens); };
  auto shortened = panel({L"f", L"1", L"A", L"3", L"4", L"PNL.0123456"});
  EXPECT_EQ(shortened.shape, Shape::Shortened);
  EXPECT_EQ(shortened.version, L"PNL.0123");
  EXPECT_EQ(panel({L"f", L"1", L"A", L"3", L"4", L"ABCDEFG"}).version, L"ABCD");
  auto joined = panel({L"f", L"1", L"A", L"3", L"4", L"12.345678", L"9AXBC", L"more"});
  EXPECT_EQ(joined.shape, Shape::Joined);
  EXPECT_EQ(joined.version, L"12.345678.9ABC");
  EXPECT_EQ(panel({L"f", L"1", L"A", L"3", L"4"}).shape, Shape::Missing);
  EXPECT_EQ(panel({L"f", L"1", L"A", L"3", L"4", L"12.345678"}).shape, Shape::Missing);
}

TEST(DeviceIdentifiers, FourUppercaseDigitsEachAndUnsignedBytes) {
  auto ids = readIdentifiers(identifierReply(0x8001, 0x00FF));
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->vendor, L"8001");
  EXPECT_EQ(ids->product, L"00FF");
  ids = readIdentifiers(identifierReply(0x1234, 0xABCD));
  EXPECT_EQ(ids->vendor, L"1234");
  EXPECT_EQ(ids->product, L"ABCD");
  ReplyBytes shortReply = identifierReply(0x1234, 0x5678);
  shortReply.pop_back();
  EXPECT_FALSE(readIdentifiers(shortReply));
}

TEST(DeviceExchange, ReadsOnlyTheReportedLength) {
  platform::FakeClock clock;
  platform::ScopedClock scoped(clock);
  FakeComTarget target;
  JEXDevice device;
  // The buffer holds a whole frame, but the target reports 7 bytes: nothing past them is seen.
  const ReplyBytes full = informationReply(" X 123 M612_V082511_00 3 4 PNL.0123");
  target.device().reply(L"A5", full, 0, 7);
  EXPECT_EQ(sendCommand(target, &device, L"A5"), ReplyBytes(full.begin(), full.begin() + 7));
  target.device().reply(L"A5", full, 0, -4);
  EXPECT_TRUE(sendCommand(target, &device, L"A5").empty());
  target.device().reply(L"A5", full, 0, 0);
  EXPECT_TRUE(sendCommandEx(target, &device, L"A5").empty());
  EXPECT_EQ(target.calls().back().option, 1);
}

TEST(DeviceText, NumbersAndUpperCase) {
  EXPECT_EQ(readNumber(L" 12abc"), 12);
  EXPECT_EQ(readNumber(L"abc"), 0);
  EXPECT_EQ(readNumber(L"-3"), -3);
  EXPECT_EQ(readNumber(L""), 0);
  EXPECT_EQ(readNumber(L"99999999999"), INT32_MAX);
  EXPECT_EQ(upperCased(L"m612_v\u00e9x"), L"M612_V\u00e9X");
  EXPECT_EQ(hexText({0x00, 0x0A, 0xFF}), L"000AFF");
  EXPECT_EQ(textUpToZero({'a', 'b', 0, 'c'}), L"ab");
}

}  // namespace
