#include "tools/jex-printer-sim/Printer.h"

#include <sstream>

#include <gtest/gtest.h>

namespace printersim {
namespace {

const Bytes kInfo = fromHex("A5000750E08100020510");
const Bytes kStatus = fromHex("A5000750E08100020011");
const Bytes kIdentifier = fromHex("A5000750E08100020013");
const Bytes kPrepareA = fromHex("A5000D50E082020300030000FFF00101");
const Bytes kPrepareB = fromHex("A5000550E0820202");
const Bytes kScanQuery = fromHex("1B2A730108");
const Bytes kReset = fromHex("A5000550E0820401");

PrinterSettings defaults() {
  PrinterSettings s;
  s.identity = {"M612@test", "M612", "SIM1"};
  s.versions = {"M612_V061511_00", "OP_061511.0001", "FSCN061511.01"};
  s.flashSeconds = 2;
  s.restartSeconds = 3;
  return s;
}

// The information reply read as a host reads it: bytes 1 and 6 taken as 0x10, the text up to
// the first zero byte, split at blanks and line ends.
std::vector<std::string> informationTokens(Bytes reply) {
  reply[1] = 0x10;
  reply[6] = 0x10;
  std::string text;
  for (uint8_t b : reply) {
    if (b == 0) break;
    text += static_cast<char>(b);
  }
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::vector<std::string> tokens;
  std::istringstream in(text);
  for (std::string t; in >> t;) tokens.push_back(t);
  return tokens;
}

TEST(Printer, InformationReplyCarriesTheVersionsInTokensTwoAndFive) {
  Printer printer(defaults());
  Bytes reply = printer.command(kInfo, 0);
  ASSERT_GE(reply.size(), 7u);
  EXPECT_EQ(reply[0], 0xA5);
  EXPECT_EQ(reply[3], 0x50);
  EXPECT_EQ(reply[4], 0xE0);
  EXPECT_EQ(reply[5], 0x81);
  EXPECT_EQ((size_t{reply[1]} << 8 | reply[2]), reply.size() - 3);
  std::vector<std::string> tokens = informationTokens(reply);
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[2], "M612_V061511_00");
  EXPECT_EQ(tokens[5], "OP_061511.0001");
}

TEST(Printer, InformationReplyNeverHasALengthByteThatEndsTheText) {
  // Every AIO length from 1 to 64: the count byte must not read as a blank, line end or zero.
  for (size_t n = 1; n <= 64; ++n) {
    Bytes reply = informationReply(std::string(n, 'A'), "OP_061511.0001");
    std::vector<std::string> tokens = informationTokens(reply);
    ASSERT_EQ(tokens.size(), 6u) << n;
    EXPECT_EQ(tokens[2], std::string(n, 'A'));
  }
}

TEST(Printer, PanelOfTwoPartsIsTwoTokens) {
  PrinterSettings s = defaults();
  s.versions.panel = "PN.082511 00X01";
  Printer printer(s);
  std::vector<std::string> tokens = informationTokens(printer.command(kInfo, 0));
  ASSERT_EQ(tokens.size(), 7u);
  EXPECT_EQ(tokens[5], "PN.082511");
  EXPECT_EQ(tokens[6], "00X01");
}

TEST(Printer, IdentifierStatusAndUnknownCommands) {
  PrinterSettings s = defaults();
  s.vendor = 0x8001;
  s.product = 0x00FF;
  Printer printer(s);
  Bytes id = printer.command(kIdentifier, 0);
  ASSERT_EQ(id.size(), 15u);
  EXPECT_EQ(toHex(Bytes(id.begin() + 11, id.end())), "800100FF");
  EXPECT_FALSE(printer.command(kStatus, 0).empty());
  EXPECT_TRUE(printer.command(fromHex("A5000750E08100020099"), 0).empty());
  EXPECT_TRUE(printer.command(fromHex("A5000950E0810002"), 0).empty());  // count does not match
  EXPECT_EQ(toHex(printer.command(fromHex("A5000550E0820301"), 0)), "A5000450E08200");
  EXPECT_EQ(printer.commands().size(), 5u);
  EXPECT_EQ(printer.commands()[0], "A5000750E08100020013");
}

TEST(Printer, FlashScanVersionOnlyAfterBothPreparationCommands) {
  Printer printer(defaults());
  EXPECT_LT(printer.command(kScanQuery, 0).size(), 10u);
  printer.command(kPrepareB, 0);
  EXPECT_LT(printer.command(kScanQuery, 0).size(), 10u);
  printer.command(kPrepareA, 0);
  printer.command(kPrepareB, 0);
  Bytes version = printer.command(kScanQuery, 0);
  EXPECT_EQ(std::string(version.begin(), version.end()), std::string("FSCN061511.01") + '\0');
}

TEST(Printer, FirmwareFlashesRestartsAndBootsWithItsVersions) {
  Printer printer(defaults());
  printer.command(kPrepareA, 0);
  printer.command(kPrepareB, 0);
  printer.fileReceived({"flash.fls", 100, true}, {"M612_V082511_00", "", "FSCN082511.01"}, 10);
  EXPECT_EQ(printer.power(), Printer::Power::Flashing);
  EXPECT_TRUE(printer.command(kStatus, 10.5).empty());  // busy while flashing
  EXPECT_FALSE(printer.command(kInfo, 10.5).empty());
  EXPECT_EQ(printer.nextEventAt(), 12);

  printer.advance(12);
  EXPECT_EQ(printer.power(), Printer::Power::Restarting);
  EXPECT_TRUE(printer.command(kInfo, 13).empty());
  printer.advance(14.9);
  EXPECT_EQ(printer.power(), Printer::Power::Restarting);
  printer.advance(15);
  EXPECT_EQ(printer.power(), Printer::Power::On);
  EXPECT_EQ(printer.restarts(), 1u);
  EXPECT_EQ(printer.versions().aio, "M612_V082511_00");
  EXPECT_EQ(printer.versions().panel, "OP_061511.0001");  // the image carried no panel version
  EXPECT_EQ(printer.versions().flash, "FSCN082511.01");
  EXPECT_LT(printer.command(kScanQuery, 15).size(), 10u);  // the scan unit needs preparing again
}

TEST(Printer, ResetRestartsAtOnceAndAppliesAnImageBeingWritten) {
  Printer printer(defaults());
  printer.fileReceived({"flash.fls", 100, true}, {"M612_V082511_00", "", ""}, 0);
  EXPECT_EQ(toHex(printer.command(kReset, 1)), "A5000450E08200");
  printer.advance(1);
  EXPECT_EQ(printer.power(), Printer::Power::Restarting);
  printer.advance(4);
  EXPECT_EQ(printer.power(), Printer::Power::On);
  EXPECT_EQ(printer.versions().aio, "M612_V082511_00");
  printer.advance(100);
  EXPECT_EQ(printer.restarts(), 1u);  // no second restart for the image
}

TEST(Printer, RefusedImageChangesNothing) {
  Printer printer(defaults());
  printer.fileReceived({"flash.fls", 100, false}, {"M612_V082511_00", "", ""}, 0);
  EXPECT_EQ(printer.power(), Printer::Power::On);
  EXPECT_FALSE(printer.nextEventAt());
  ASSERT_EQ(printer.files().size(), 1u);
  EXPECT_FALSE(printer.files()[0].checksumOk);
}

TEST(Printer, RestartFaults) {
  struct Case {
    const char* fault;
    Printer::Power powerAt20;
    const char* aioAt100;
  };
  const Case cases[] = {
      {"never-restart", Printer::Power::On, "M612_V061511_00"},
      {"keep-old-version", Printer::Power::On, "M612_V061511_00"},
      {"late-restart:30", Printer::Power::Restarting, "M612_V082511_00"},
  };
  for (const Case& c : cases) {
    PrinterSettings s = defaults();
    ASSERT_EQ(addFault(s.faults, c.fault), "");
    Printer printer(s);
    printer.fileReceived({"flash.fls", 100, true}, {"M612_V082511_00", "", ""}, 0);
    printer.command(kReset, 1);
    for (double t = 0; t <= 20; t += 0.5) printer.advance(t);
    EXPECT_EQ(printer.power(), c.powerAt20) << c.fault;
    for (double t = 20; t <= 100; t += 0.5) printer.advance(t);
    EXPECT_EQ(printer.versions().aio, c.aioAt100) << c.fault;
  }
}

TEST(Printer, ReplyFaults) {
  struct Case {
    const char* fault;
    Bytes command;
    size_t replySize;  // 0: no reply
  };
  const Case cases[] = {
      {"busy", kStatus, 0},
      {"no-reply:info", kInfo, 0},
      {"no-reply:A5000550E0820301", fromHex("A5000550E0820301"), 0},
      {"wrong-reply:reset", kReset, 7},
      {"no-id", kIdentifier, 11},
  };
  for (const Case& c : cases) {
    PrinterSettings s = defaults();
    ASSERT_EQ(addFault(s.faults, c.fault), "");
    Printer printer(s);
    EXPECT_EQ(printer.command(c.command, 0).size(), c.replySize) << c.fault;
  }
  PrinterSettings s = defaults();
  addFault(s.faults, "garbage-info");
  Bytes garbled = Printer(s).command(kInfo, 0);
  ASSERT_GE(garbled.size(), 7u);
  EXPECT_NE(garbled[3], 0x50);
  addFault(s.faults, "wrong-reply:status");
  EXPECT_EQ(toHex(Printer(s).command(kStatus, 0)), "A5000450E08FFF");
}

TEST(Printer, StopAfterSwitchesOffForGood) {
  PrinterSettings s = defaults();
  ASSERT_EQ(addFault(s.faults, "stop-after:2"), "");
  Printer printer(s);
  EXPECT_TRUE(printer.admitRequest());
  EXPECT_TRUE(printer.admitRequest());
  EXPECT_FALSE(printer.admitRequest());
  EXPECT_EQ(printer.power(), Printer::Power::Off);
  printer.advance(1000);
  EXPECT_EQ(printer.power(), Printer::Power::Off);
}

TEST(Printer, BadFaultSpecifications) {
  Faults faults;
  for (const char* faultText : {"loud", "busy:1", "late-restart", "late-restart:-1", "stop-after:x", "no-reply:",
                           "no-reply:A5F", "wrong-reply:nothing"}) {
    EXPECT_NE(addFault(faults, faultText), "") << faultText;
  }
}

}  // namespace
}  // namespace printersim
