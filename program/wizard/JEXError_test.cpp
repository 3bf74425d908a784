// The error dialog's texts by code, with the current device's display name heading the body of a
// failed update, and the revision character of the revision dialog.
#include "program/wizard/JEXError.h"

#include <gtest/gtest.h>

#include <string>

#include "program/wizard/DialogResources.h"
#include "program/wizard/JEXErrorRev.h"
#include "program/wizard/testing/WizardFixture.h"

namespace wizard {
namespace {

class JEXErrorTest : public wizard_testing::WizardFixture {
 protected:
  // Index 0 is a listed device named Q300, and index 1 is an address-typed Q400 at 127.0.0.2.
  // currentIndex 1 makes the body show the address by default.
  JEXErrorTest() {
    JEXDevice listed;
    listed.name = L"Q300";
    listed.type = device_type::kNetworkListed;
    options.addDeviceToList(listed);
    JEXDevice typed;
    typed.name = L"Q400";
    typed.type = device_type::kNetworkAddress;
    typed.ipAddress = L"127.0.0.2";
    options.addDeviceToList(typed);
    context.currentIndex = 1;
  }

  // The body of codes 4 and 11: the device, an empty line, then four lines of advice.
  std::wstring deviceText(const std::wstring& device) {
    // This mirrors JEXError::deviceText: the name, an empty line, then four advice lines joined by
    // "\n".
    return device + L"\n\n" + text(1030) + L"\n" + text(1031) + L"\n" + text(1032) + L"\n" + text(1033);
  }
};

// Only code 11 swaps the confirm label to 1060 and shows try again with text 1054; the other four
// codes keep 1059 and hide it.
TEST_F(JEXErrorTest, EachCodeShowsItsTextsAndOnlyAFailedVerificationOffersToTryAgain) {
  struct Case {
    int32_t code;
    uint32_t heading;
    std::wstring body;
    uint32_t confirm;
    bool tryAgain;
  } cases[] = {
      {error_code::kPreview, 1023, text(1024), 1059, false},
      {error_code::kNoPrinterAtAddress, 1025, text(1026), 1059, false},
      {error_code::kWrongPrinterAtAddress, 1027, text(1028), 1059, false},
      {error_code::kUpdateFailed, 1029, deviceText(L"127.0.0.2"), 1059, false},
      {error_code::kVerificationFailed, 1074, deviceText(L"127.0.0.2"), 1060, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    JEXError error(context, c.code);
    ASSERT_TRUE(error.create()) << error.error();
    const ui::Window& window = *error.window();
    // Known codes leave the dialog open after create, unlike an unknown code, which ends it during
    // initialisation.
    EXPECT_FALSE(error.ended());
    EXPECT_EQ(textOf(window, control::kText1), text(c.heading));
    EXPECT_EQ(textOf(window, control::kHeading), c.body);
    EXPECT_EQ(textOf(window, control::kConfirmButton), text(c.confirm));
    EXPECT_EQ(window.control(control::kTryAgainButton)->visible(), c.tryAgain);
    if (c.tryAgain) {
      EXPECT_EQ(textOf(window, control::kTryAgainButton), text(1054));
    }
  }
}

TEST_F(JEXErrorTest, TheDeviceIsNamedAsTheUserKnowsIt) {
  // Index 0 picks the listed device, which shows by its name rather than an address.
  context.currentIndex = 0;
  JEXError error(context, error_code::kUpdateFailed);
  ASSERT_TRUE(error.create()) << error.error();
  EXPECT_EQ(textOf(*error.window(), control::kHeading), deviceText(L"Q300"));
}

TEST(JEXErrorRevTest, RevisionCharacterFollowsTheFirstUnderscore) {
  struct Case {
    const wchar_t* text;
    const wchar_t* character;
  } cases[] = {
      {L"Version: K731_C011210_00", L"C"},
      {L"K731_D012410_00", L"D"},
      {L"C011210", L"C"},  // no "_": the first character
      {L"K731_", L""},     // "_" last: nothing
      {L"_", L""},
      {L"", L""},
  };
  // The first case is a labelled line like the revision dialog's, so the first "_" comes after the
  // label.
  for (const Case& c : cases) EXPECT_EQ(JEXErrorRev::revisionCharacter(c.text), c.character) << c.text;
}

}  // namespace
}  // namespace wizard
