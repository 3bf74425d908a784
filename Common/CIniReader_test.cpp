#include "Common/CIniReader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Logger.h"
#include "Common/LoggerTesting.h"
#include "testing/PrivateMachine.h"
#include "testing/WindowsText.h"

namespace {

namespace fs = std::filesystem;
using Items = std::vector<std::wstring>;

// The package configuration of one device model with one firmware file.
const char kConfig[] =
    "; Talvern M612 firmware package\r\n"
    "[DeviceInfo]\r\n"
    "Vendor=Talvern\r\n"
    "ModelName=M612\r\n"
    "DriverModelName=Talvern Q300-R400 Series\r\n"
    "VID=2C5E\r\n"
    "PIDs=0B36\r\n"
    "[Versions]\r\n"
    "FirmwareVersion1=M612_V082511_00\r\n"
    "[UpdateSequence]\r\n"
    "1.Files=flash.fls:0\r\n"
    "[Verifications]\r\n"
    "ExactModelMatch=true\r\n"
    "VerifyPIDVID=true\r\n"
    "CheckSpr=true\r\n"
    "SprList=\r\n"
    "[Timers]\r\n"
    "FlashTimeout=145\r\n"
    "BootTimeout=40\r\n"
    "RetryTimeout=20\r\n"
    "Retries=6\r\n";

class CIniReaderTest : public ::testing::Test {
 protected:
  std::wstring write(const char* name, const std::string& bytes) const {
    dir_.write(name, bytes);
    return (dir_ / name).wstring();
  }
  // A reader of a file holding `bytes`.
  void use(const std::string& bytes) { reader_.setINIFileName(write("config.ini", bytes)); }

  jex_testing::TempDirectory dir_;
  CIniReader reader_;
};

TEST_F(CIniReaderTest, ReadsThePackageConfiguration) {
  use(kConfig);
  EXPECT_EQ(reader_.getKeyValue(L"FirmwareVersion1"), Items{L"M612_V082511_00"});
  EXPECT_EQ(reader_.getKeyValue(L"driverModelName"), Items{L"Talvern Q300-R400 Series"});
  EXPECT_EQ(reader_.getKeyValue(L"FLASHTIMEOUT"), Items{L"145"});
  EXPECT_EQ(reader_.getKeyValue(L"SprList"), Items{});
  EXPECT_TRUE(reader_.keyExists(L"FirmwareVersion1"));
  EXPECT_FALSE(reader_.keyExists(L"FirmwareVersion2"));
  EXPECT_FALSE(reader_.keyExists(L"SprList"));  // present, but empty
  EXPECT_EQ(reader_.getSectionKeys(L"UpdateSequence"), Items{L"1.Files"});
  EXPECT_EQ(reader_.getKeyValue(L"1.Files"), Items{L"flash.fls:0"});
  EXPECT_EQ(reader_.getSectionKeys(L"Timers"), (Items{L"FlashTimeout", L"BootTimeout", L"RetryTimeout", L"Retries"}));
  EXPECT_EQ(reader_.getSectionKeys(L"Missing"), Items{});
}

TEST_F(CIniReaderTest, ValuesAreSplitAtCommasWithoutTrimmingItems) {
  struct Case {
    const char* value;
    Items items;
  } cases[] = {
      {",,x,", {L"x"}},
      {"x, y", {L"x", L" y"}},
      {"0123, 4567", {L"0123", L" 4567"}},
      {"  TRUE  ", {L"TRUE"}},
      {"TRUE,FALSE", {L"TRUE", L"FALSE"}},
      {"POR_ALERT:0,,1B:POR:5", {L"POR_ALERT:0", L"1B:POR:5"}},
      {",", {}},
  };
  for (const auto& c : cases) {
    use(std::string("[S]\nk=") + c.value + "\n");
    EXPECT_EQ(reader_.getKeyValue(L"k"), c.items) << c.value;
    EXPECT_EQ(reader_.keyExists(L"k"), true) << c.value;
  }
}

TEST_F(CIniReaderTest, KeyIsCollectedFromEverySectionInFileOrder) {
  use("[First]\nk=a\n[UpdateSequence]\n02Cmds=\n01Files=\n[Second]\nk=b,c\n02Cmds=1B:POR:5\n[Third]\nk=\n");
  EXPECT_EQ(reader_.getKeyValue(L"k"), (Items{L"a", L"b", L"c"}));
  // A step key that is empty in its own section takes its items from another section.
  EXPECT_EQ(reader_.getSectionKeys(L"UpdateSequence"), (Items{L"02Cmds", L"01Files"}));
  EXPECT_EQ(reader_.getKeyValue(L"02Cmds"), Items{L"1B:POR:5"});
  EXPECT_FALSE(reader_.keyExists(L"01Files"));
}

TEST_F(CIniReaderTest, ResultListsAreTheReadersOwnAndRefilledByTheNextCall) {
  use("[S]\nk=a,b\nj=c\n[T]\nx=1\n");
  Items& first = reader_.getKeyValue(L"k");
  Items& second = reader_.getKeyValue(L"j");
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first, Items{L"c"});
  Items& keys = reader_.getSectionKeys(L"S");
  EXPECT_EQ(keys, (Items{L"k", L"j"}));
  EXPECT_EQ(&reader_.getSectionKeys(L"T"), &keys);
  EXPECT_EQ(keys, Items{L"x"});
  EXPECT_EQ(second, Items{L"c"});  // untouched by getSectionKeys
  reader_.getKeyValue(L"missing");
  EXPECT_TRUE(first.empty());
}

TEST_F(CIniReaderTest, MissingFileOrNoSectionsReadsAsEmpty) {
  for (const std::wstring& path : {(dir_ / "missing.ini").wstring(), write("nosections.ini", "k=v\n"),
                                   write("garbage.ini", std::string("\0\xFF\xFE=[", 5))}) {
    reader_.setINIFileName(path);
    EXPECT_FALSE(reader_.keyExists(L"k"));
    EXPECT_EQ(reader_.getKeyValue(L"k"), Items{});
    EXPECT_EQ(reader_.getSectionKeys(L"S"), Items{});
  }
}

TEST_F(CIniReaderTest, ChangingThePathAffectsLaterCallsOnly) {
  use("[S]\nk=old\n");
  Items& items = reader_.getKeyValue(L"k");
  reader_.setINIFileName(write("other.ini", "[S]\nk=new\n"));
  EXPECT_EQ(items, Items{L"old"});
  EXPECT_EQ(reader_.getKeyValue(L"k"), Items{L"new"});
}

TEST_F(CIniReaderTest, ResultsAreCutToTheTwoThousandCharacterBuffers) {
  // A value is cut to 1999 characters before it is split.
  use("[S]\nk=a," + std::string(3000, 'b') + ",c\n");
  EXPECT_EQ(reader_.getKeyValue(L"k"), (Items{L"a", std::wstring(1997, L'b')}));

  // Sections past the cut of the section list are never searched.
  std::string file;
  for (int i = 0; i < 200; ++i) file += "[Section" + std::string(20, 'x') + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  use(file);
  Items& items = reader_.getKeyValue(L"k");
  ASSERT_FALSE(items.empty());
  EXPECT_LT(items.size(), 200u);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], std::to_wstring(i));
}

TEST_F(CIniReaderTest, ASectionListThatFillsTheBufferExactlyLosesItsLastSection) {
  // One name of 1998 characters, its null and the final null need all 2000: as on Windows the
  // list counts as cut and the section is never searched. One character less, and it is.
  use("[" + std::string(1998, 's') + "]\nk=v\n");
  EXPECT_FALSE(reader_.keyExists(L"k"));
  use("[" + std::string(1997, 's') + "]\nk=v\n");
  EXPECT_EQ(reader_.getKeyValue(L"k"), Items{L"v"});
}

TEST_F(CIniReaderTest, ReadsConfigurationsAsWindowsEditorsWriteThem) {
  // Code page 1252 without a byte order mark, and UTF-16BE after one.
  const std::wstring key = L"Mod\u00E8le";
  use("[DeviceInfo]\r\nMod\xE8le=Imprimante \x80,M612\r\n");
  EXPECT_TRUE(reader_.keyExists(key));
  EXPECT_EQ(reader_.getKeyValue(key), (Items{L"Imprimante \u20AC", L"M612"}));
  use(jex_testing::utf16beFile(u"[DeviceInfo]\r\nMod\u00E8le=\u20AC\r\n"));
  EXPECT_EQ(reader_.getKeyValue(key), Items{L"\u20AC"});
  EXPECT_EQ(reader_.getSectionKeys(L"DeviceInfo"), Items{key});
}

TEST(CIniReaderLog, CallsAreLoggedUnderJEXInit) {
  jex_testing::PrivateMachine machine;
  machine.enableLogging();
  const fs::path dir = machine.root();
  std::ofstream(dir / "config.ini") << "[S]\nk=v\n";
  resetLoggerModuleForTesting();
  BasicLogger* logger = nullptr;
  createLogger(logger);
  ASSERT_NE(logger, nullptr);
  {
    CIniReader reader;
    reader.setINIFileName((dir / "config.ini").wstring());
    reader.keyExists(L"k");
    reader.getKeyValue(L"k");
    reader.getSectionKeys(L"S");
  }
  delete logger;
  resetLoggerModuleForTesting();

  const std::string log = jex_testing::readFile(machine.logFile());
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(log.substr(start, end - start));
  }
  const std::string path = (dir / "config.ini").string();
  const std::string expectedEnds[] = {
      "+CIniReader::CIniReader: ",
      "-CIniReader::CIniReader: ",
      "CIniReader::setINIFileName iniPath=" + path,
      "CIniReader::keyExists key=k",
      "CIniReader::getKeyValue key=k",
      "CIniReader::getSectionKeys section=S",
      "+CIniReader::~CIniReader: ",
      "-CIniReader::~CIniReader: ",
  };
  ASSERT_EQ(lines.size(), std::size(expectedEnds)) << log;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string& end = expectedEnds[i];
    EXPECT_TRUE(line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0)
        << line << "\nshould end with: " << end;
    EXPECT_NE(line.find("JEXInit"), std::string::npos) << line;
  }
}

}  // namespace
