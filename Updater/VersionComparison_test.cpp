#include "Updater/VersionComparison.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using Outcome = VersionOutcome;

TEST(VersionComparison, NormalizedFormCutsTheFirstPrefixAndSplitsAtBars) {
  EXPECT_EQ(normalizedParts(L"M612_V082511_00|AB.C|"),
            (std::vector<std::wstring>{L"082511_00", L"AB_C", L""}));
  EXPECT_EQ(normalizedParts(L"X082511.00"), (std::vector<std::wstring>{L"082511_00"}));
  EXPECT_EQ(normalizedParts(L"A||B"), (std::vector<std::wstring>{L"", L"", L"B"}));
  EXPECT_TRUE(normalizedParts(L"").empty());
  EXPECT_TRUE(normalizedParts(L"X").empty());
  EXPECT_TRUE(normalizedParts(L"AB_").empty());
}

struct Case {
  const wchar_t* package;
  const wchar_t* device;
  Outcome expected;
  const char* why;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.why; }

// The reason as an identifier: "same day, tie-break greater" names the case SameDayTieBreakGreater.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  bool wordStart = true;
  for (const char* c = info.param.why; *c != '\0'; ++c) {
    if (!std::isalnum(static_cast<unsigned char>(*c))) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    wordStart = false;
  }
  return name;
}

class CompareVersions : public ::testing::TestWithParam<Case> {};

TEST_P(CompareVersions, DecidesByDateThenTieBreak) {
  const Case& c = GetParam();
  EXPECT_EQ(compareVersions(c.package, c.device), c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareVersions,
    ::testing::Values(
        Case{L"M612_V082511_00", L"", Outcome::DeviceBlank, "no device version"},
        Case{L"M612_V082511_00", L"M612_V082511_00", Outcome::Equal, "same text"},
        Case{L"M612_V082511_00|ABC082611_0001", L"M612_V082511_00|ABC010101_0000", Outcome::Equal,
             "only the AIO part decides equality"},
        Case{L"M612_V082611_00", L"M612_V082511_00", Outcome::PackageNewer, "package a day later"},
        Case{L"M612_V082411_00", L"M612_V082511_00", Outcome::DeviceNewer, "package a day earlier"},
        Case{L"M612_V082511_02", L"M612_V082511_01", Outcome::PackageNewer, "same day, tie-break greater"},
        Case{L"M612_V082511_01", L"M612_V082511_02", Outcome::DeviceNewer, "same day, tie-break smaller"},
        Case{L"M612_V082511_0", L"M612_V082511_00", Outcome::DeviceNewer, "a prefix is the smaller tie-break"},
        Case{L"M612_V082511_00|ABC082511_0001", L"M612_V082511_01", Outcome::PartCountsDiffer, "A|P against A"},
        Case{L"M612_V130111_02", L"M612_V010112_01", Outcome::PackageNewer,
             "month 13 of 2011 is January 2012: same day, decided by the tie-break"},
        Case{L"M612_V130111_01", L"M612_V010112_01", Outcome::DeviceNewer, "month 13 rolls over, same day"},
        Case{L"M612_V030011_00", L"M612_V022711_00", Outcome::PackageNewer, "day 0 is 28 February"},
        Case{L"M612_V030011_00", L"M612_V022811_00", Outcome::DeviceNewer, "day 0 is 28 February, same day"},
        Case{L"M612_V001511_01", L"M612_V121510_00", Outcome::PackageNewer, "month 0 is December before"},
        Case{L"M612_V082411_00|ABC082611_0001", L"M612_V082511_00|ABC082511_0001", Outcome::PackageNewer,
             "device newer in the AIO part, older in the panel part"},
        Case{L"M612_V082411_00|ABC082411_0001", L"M612_V082511_00|ABC082511_0001", Outcome::DeviceNewer,
             "device newer in every part"},
        Case{L"M612_V082511_00|ABC082511_0002", L"M612_V082511_01|ABC082511_0001", Outcome::PackageNewer,
             "panel tie-break reads four characters from position 10"},
        Case{L"A_V082511_00|ABC082511_0001|ABCD082511_01", L"A_V082511_01|ABC082511_0001|ABCD082511_00",
             Outcome::PackageNewer, "flash scan tie-break from position 11"},
        Case{L"A_V082511_00|ABC082511_0001|ABCD082411_00", L"A_V082511_01|ABC082511_0001|ABCD082511_00",
             Outcome::DeviceNewer, "flash scan date from position 4"},
        Case{L"M612_V082511_00", L"X082511.00", Outcome::Equal, "device text without _ loses its first character"},
        Case{L"M612_V0825", L"M612_V082511_00", Outcome::TooShort, "package part without a year"},
        Case{L"M612_V082511", L"M612_V082511_01", Outcome::TooShort, "tie-break needed but absent"},
        Case{L"M612_V082611", L"M612_V082511_01", Outcome::PackageNewer, "tie-break absent but not needed"},
        Case{L"X", L"Y", Outcome::TooShort, "nothing left to compare"}),
    caseName);

TEST(VersionComparison, OnlyEqualAndDeviceNewerWithholdTheUpdate) {
  for (Outcome outcome : {Outcome::DeviceBlank, Outcome::PartCountsDiffer, Outcome::PackageNewer, Outcome::TooShort})
    EXPECT_TRUE(isPackageNewer(outcome));
  EXPECT_FALSE(isPackageNewer(Outcome::Equal));
  EXPECT_FALSE(isPackageNewer(Outcome::DeviceNewer));
}

TEST(VersionComparison, PackagePanelValueTakesTheDeviceShape) {
  // Written as the device's two tokens with one separator; the device joins them with "." and
  // drops the third character of the second token.
  EXPECT_EQ(packagePanelVersion(L"12.345678 9AXBC"), L"12.345678.9ABC");
  EXPECT_EQ(packagePanelVersion(L"PNL.0123456"), L"PNL.0123456");  // last "." elsewhere: unchanged
  EXPECT_EQ(packagePanelVersion(L"12.3456789A"), L"12.345678.A");   // too short to drop index 12
  EXPECT_EQ(packagePanelVersion(L"12.34"), L"12.34");
}

}  // namespace
