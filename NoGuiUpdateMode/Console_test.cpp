// What the console shows: the progress of an update on a terminal and elsewhere, and output
// without control characters wherever it is not a terminal.
#include "NoGuiUpdateMode/Console.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "NoGuiUpdateMode/ProgressDisplay.h"
#include "NoGuiUpdateMode/testing/NonInteractiveRunFixture.h"

namespace {

using nogui_testing::listedDevice;
using ::testing::HasSubstr;

class ConsoleOutput : public nogui_testing::NonInteractiveRunFixture {
 protected:
  // One device whose update reports 5 % every 400 ms up to 95 %, then ends with `result`.
  void slowDevice(const std::wstring& name, int32_t result) {
    nogui_testing::FakeDevice device = listedDevice(name, L"10.0.0.5", L"M612_V061511_00");
    for (int32_t percent = 5; percent <= 95; percent += 5) device.progress.push_back({400, percent});
    device.updateResult = result;
    updater.devices.push_back(device);
  }
};

bool hasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n') || byte == 0x7F;
  });
}

TEST_F(ConsoleOutput, ElsewhereThanOnATerminalShowsOneLinePerTenthAndNoControlCharacter) {
  slowDevice(L"PRN1", 0);
  // A device name from the network with a terminal escape sequence in it.
  updater.devices.push_back(listedDevice(L"Evil\x1b[2J\x07\x85", L"10.0.0.6", L"M612_V061511_00\r"));
  commandLine({L"-m", L"2", L"-e", L"1", L"-f", L"2"});
  updater.devices[1].packageNewer = false;
  const std::string text = run(false).text;
  EXPECT_FALSE(hasControlCharacter(text)) << text;
  EXPECT_THAT(text, HasSubstr("Device 1 of 2: PRN1 (firmware M612_V061511_00, package M612_V082511_00)\n"
                              "  Progress: 10% (0:00)\n"
                              "  Progress: 20% (0:01)\n"));
  EXPECT_THAT(text, HasSubstr("  Progress: 90% (0:07)\n"
                              "  Progress: 100% (0:07)\n"
                              "  Updated in 0:07.\n"));
  EXPECT_THAT(text, HasSubstr("Device: Evil?[2J??, Result: Failure, ErrorCode: DeviceAlreadyUpToDate\n"));
  EXPECT_THAT(text, HasSubstr("Device 2 of 2: Evil?[2J?? (firmware M612_V061511_00?, package M612_V082511_00)\n"));
}

TEST_F(ConsoleOutput, OnATerminalTheBarIsRedrawnInPlaceAtMostOnceASecond) {
  slowDevice(L"PRN1", 9);
  commandLine({L"-m", L"2"});
  const std::string text = run(true).text;
  // Reports every 400 ms over 7.6 s: drawn at the start, then at 1.2, 2.4, ... 7.2 s, then the
  // closing state.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 1 + 6 + 1) << text;
  EXPECT_THAT(text, HasSubstr("\r  [..............................]   0%  0:00"));
  EXPECT_THAT(text, HasSubstr("\r  [####..........................]  15%  0:01"));
  // The closing drawing keeps the last percentage of a failed update, and ends the line.
  EXPECT_THAT(text, HasSubstr("\r  [############################..]  95%  0:07\n  Failed: the update did not complete (after 0:07).\n"));
}

TEST_F(ConsoleOutput, AShorterDrawingBlanksWhatALongerOneLeft) {
  jex_testing::StdoutCapture capture;
  nogui::Console console(true);
  console.drawInPlace(L"long text");
  console.drawInPlace(L"short");
  console.writeLine(L"next");
  EXPECT_EQ(capture.text(), "\rlong text\rshort    \nnext\n");
}

TEST(ElapsedText, MinutesAndSecondsThenHours) {
  EXPECT_EQ(nogui::elapsedText(0), L"0:00");
  EXPECT_EQ(nogui::elapsedText(59999), L"0:59");
  EXPECT_EQ(nogui::elapsedText(125000), L"2:05");
  EXPECT_EQ(nogui::elapsedText(3600000 + 61000), L"1:01:01");
}

}  // namespace
