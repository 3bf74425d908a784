// The eight dialogs of the update pass, the licence and the errors on the English library: the
// texts and heading fonts each shows, the modal result of every button, key and close box, and
// the trace lines of the handlers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/testing/LogCapture.h"
#include "program/wizard/DialogResources.h"
#include "program/wizard/JEXError.h"
#include "program/wizard/JEXErrorRev.h"
#include "program/wizard/JEXErrorSPR.h"
#include "program/wizard/JEXEula.h"
#include "program/wizard/JEXFinish.h"
#include "program/wizard/JEXStatus.h"
#include "program/wizard/JEXUpdate.h"
#include "program/wizard/JEXWelcome.h"
#include "program/wizard/testing/WizardFixture.h"
#include "ui/Font.h"

namespace wizard {
namespace {

namespace tmpl = dialog_template;
using ui::Key;
using ui::Window;

// The loop checks that no case finishes with this value, so it must differ from every result a
// dialog returns.
constexpr int kIgnored = 0;  // the input leaves the dialog open

class JEXDialogsTest : public wizard_testing::WizardFixture {
 protected:
  // One listed network device, Q300, sits at index 0 for the texts and traces that name a device.
  // The two versions feed the revision dialog, whose expected lines end in them, and its character
  // "C" follows the first "_" of the device version.
  JEXDialogsTest() {
    JEXDevice device;
    device.name = L"Q300";
    device.type = device_type::kNetworkListed;
    options.addDeviceToList(device);
    context.deviceVersion = L"K731_C011210_00";
    context.packageVersion = L"K731_D012410_00";
  }

  using Factory = std::function<std::unique_ptr<JEXDialog>()>;
  // A factory rather than a dialog gives each loop case a fresh dialog built on the fixture's
  // context at call time. errorCode matters only for the error template, and ids outside the
  // switch give nullptr, so cases pass only these eight.
  Factory make(uint16_t templateId, int32_t errorCode = error_code::kUpdateFailed) {
    return [this, templateId, errorCode]() -> std::unique_ptr<JEXDialog> {
      switch (templateId) {
        case tmpl::kWelcome: return std::make_unique<JEXWelcome>(context);
        case tmpl::kEula: return std::make_unique<JEXEula>(context);
        case tmpl::kStatus: return std::make_unique<JEXStatus>(context);
        case tmpl::kUpdate: return std::make_unique<JEXUpdate>(context, false);
        case tmpl::kFinish: return std::make_unique<JEXFinish>(context);
        case tmpl::kError: return std::make_unique<JEXError>(context, errorCode);
        case tmpl::kErrorSpr: return std::make_unique<JEXErrorSPR>(context);
        case tmpl::kErrorRev: return std::make_unique<JEXErrorRev>(context);
      }
      return nullptr;
    };
  }
};

// Each case lists control ids with their expected texts, the one control that takes the heading
// font (0 for none), and the tall flag passed to headingFont.
TEST_F(JEXDialogsTest, EachDialogShowsItsStringsAndABoldHeading) {
  struct Case {
    const char* name;
    Factory make;
    std::vector<std::pair<uint32_t, std::wstring>> texts;
    uint32_t heading;  // 0: none
    bool tall;
  } cases[] = {
      {"welcome", make(tmpl::kWelcome), {{1039, text(1009)}, {1040, text(1010)}, {1, text(1045)}}, 0, false},
      {"licence", make(tmpl::kEula),
       {{1038, text(1011)}, {1039, text(1012)}, {1040, text(1044)}, {1041, text(1075)}, {1, text(1046)}, {2, text(1047)}},
       1038, true},
      {"status", make(tmpl::kStatus), {{1038, text(1016)}, {1039, text(1017) + L" Q300"}, {1040, text(1043)}}, 1038, false},
      {"update", make(tmpl::kUpdate), {{1038, text(1018)}, {1039, L"Q300"}, {1040, text(1019)}, {1, text(1058)}}, 1038, true},
      {"summary", make(tmpl::kFinish),
       {{1038, text(1020)}, {1041, text(1021)}, {1042, text(1022)}, {1, text(1054)}, {2, text(1055)}}, 1038, true},
      {"error preview", make(tmpl::kError, error_code::kPreview), {{1039, text(1023)}, {1038, text(1024)}, {1, text(1059)}},
       1039, false},
      {"SPR", make(tmpl::kErrorSpr), {{1039, text(1034)}, {1038, text(1035)}, {1, text(1061)}, {2, text(1060)}}, 1039, false},
      {"revision", make(tmpl::kErrorRev),
       {{1038, text(1036)},
        {1039, text(1070) + L" K731_C011210_00"},
        {1040, text(1071) + L" K731_D012410_00"},
        {1041, text(1072) + L" C"},
        {1042, text(1073)},
        {1, text(1062)}},
       1038, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<JEXDialog> dialog = c.make();
    // create builds the window without a modal loop, so texts and fonts can be read directly; on
    // failure the dialog's error() is printed.
    ASSERT_TRUE(dialog->create()) << dialog->error();
    const Window& window = *dialog->window();
    // Every dialog shares the title string kTitleString.
    EXPECT_EQ(window.title(), text(kTitleString));
    ASSERT_TRUE(window.font().has_value());
    for (const auto& [control, expected] : c.texts) {
      SCOPED_TRACE(control);
      // A missing string resource would make both sides empty and the text check pass, so an empty
      // expectation is rejected first.
      EXPECT_NE(expected, L"");
      EXPECT_EQ(textOf(window, control), expected);
      const std::optional<ui::LogicalFont>& font = window.control(control)->font();
      ASSERT_TRUE(font.has_value());
      // The heading control must be bold and equal to the window font passed through headingFont
      // with this case's tall flag. Every other listed control keeps the window font unchanged.
      if (control == c.heading) {
        EXPECT_EQ(font->weight, ui::kFontWeightBold);
        EXPECT_EQ(*font, ui::headingFont(*window.font(), c.tall));
      } else {
        EXPECT_EQ(*font, *window.font());
      }
    }
  }
}

TEST_F(JEXDialogsTest, ButtonsKeysAndCloseBoxesGiveTheFixedResults) {
  // Helpers that build window actions: click sends a command id, press sends a key, and close
  // requests closing as the close box does.
  const auto click = [](uint32_t id) { return [id](Window& w) { w.click(id); }; };
  const auto press = [](Key key) { return [key](Window& w) { w.pressKey(key); }; };
  const auto close = [](Window& w) { w.requestClose(); };
  struct Case {
    const char* name;
    Factory make;
    std::function<void(Window&)> act;
    // For a kIgnored case, act must leave the window open, and end must then finish the dialog;
    // the result end produces becomes the expected one.
    int result;  // kIgnored: the dialog stays open and is then closed (or confirmed) by `end`
    std::function<void(Window&)> end;
  } cases[] = {
      {"welcome: continue", make(tmpl::kWelcome), click(1), ui::kResultOk, nullptr},
      {"welcome: Enter", make(tmpl::kWelcome), press(Key::Enter), ui::kResultOk, nullptr},
      {"welcome: cancel key", make(tmpl::kWelcome), press(Key::Escape), kIgnored, close},
      {"welcome: close box", make(tmpl::kWelcome), close, ui::kResultClosed, nullptr},
      {"licence: agree", make(tmpl::kEula), click(1), ui::kResultOk, nullptr},
      {"licence: disagree", make(tmpl::kEula), click(2), ui::kResultCancel, nullptr},
      {"licence: cancel key", make(tmpl::kEula), press(Key::Escape), ui::kResultCancel, nullptr},
      {"licence: close box", make(tmpl::kEula), close, ui::kResultClosed, nullptr},
      {"update: continue", make(tmpl::kUpdate), click(1), ui::kResultOk, nullptr},
      {"update: cancel key", make(tmpl::kUpdate), press(Key::Escape), kIgnored, close},
      {"update: close box", make(tmpl::kUpdate), close, ui::kResultClosed, nullptr},
      {"summary: retry", make(tmpl::kFinish), click(1), ui::kResultOk, nullptr},
      {"summary: close button", make(tmpl::kFinish), click(2), ui::kResultCancel, nullptr},
      {"summary: cancel key", make(tmpl::kFinish), press(Key::Escape), ui::kResultCancel, nullptr},
      {"summary: close box", make(tmpl::kFinish), close, ui::kResultClosed, nullptr},
      {"error: confirm", make(tmpl::kError), click(1), ui::kResultOk, nullptr},
      {"error: try again is hidden", make(tmpl::kError), click(1066), kIgnored, click(1)},
      {"error: cancel key", make(tmpl::kError), press(Key::Escape), kIgnored, click(1)},
      {"error: close box", make(tmpl::kError), close, kIgnored, click(1)},
      {"verification: give up", make(tmpl::kError, error_code::kVerificationFailed), click(1), ui::kResultOk, nullptr},
      {"verification: try again", make(tmpl::kError, error_code::kVerificationFailed), click(1066), ui::kResultCancel,
       nullptr},
      {"verification: close box", make(tmpl::kError, error_code::kVerificationFailed), close, kIgnored, click(1)},
      {"SPR: go ahead", make(tmpl::kErrorSpr), click(1), ui::kResultOk, nullptr},
      {"SPR: stop", make(tmpl::kErrorSpr), click(2), ui::kResultCancel, nullptr},
      {"SPR: cancel key", make(tmpl::kErrorSpr), press(Key::Escape), ui::kResultCancel, nullptr},
      {"SPR: close box", make(tmpl::kErrorSpr), close, ui::kResultCancel, nullptr},
      {"revision: confirm", make(tmpl::kErrorRev), click(1), ui::kResultOk, nullptr},
      {"revision: cancel key", make(tmpl::kErrorRev), press(Key::Escape), kIgnored, click(1)},
      {"revision: close box", make(tmpl::kErrorRev), close, kIgnored, click(1)},
  };
  // The update dialog also ends by a five-second timer in another test, so an unchanged tick count
  // shows that no case here was ended by a timer.
  const uint32_t start = clock.tickCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<JEXDialog> dialog = c.make();
    int expected = c.result;
    // The callback runs once this dialog's window appears inside doModal.
    onWindow(dialog->templateId(), [&](Window& w) {
      c.act(w);
      // Cases with a fixed result are done once act has run.
      if (c.result != kIgnored) return;
      EXPECT_TRUE(w.visible());
      c.end(w);
      // For example, in "error: close box" the close request is ignored and then click(1) ends the
      // dialog with OK, which becomes the expected result. If the window were still visible,
      // expected would stay kIgnored and the check after doModal would fail the case.
      expected = w.visible() ? kIgnored : dialog->result();
    });
    EXPECT_EQ(dialog->doModal(), expected);
    EXPECT_NE(expected, kIgnored);
    // No window may outlive its modal loop.
    EXPECT_TRUE(backend.windows().empty());
  }
  // Every answer came from the user: no dialog ended by a timer.
  EXPECT_EQ(clock.tickCount(), start);
}

// The log without the lines of the records (options, device, staging part) that dialogs read.
std::vector<std::string> dialogLines(const std::vector<std::string>& messages) {
  // Trace lines open with "+" or "-", so the prefix test starts at the first other character; for
  // "+JEXDevice::x" that is 1.
  std::vector<std::string> lines;
  for (const std::string& message : messages) {
    const size_t name = message.find_first_not_of("+-");
    bool record = false;
    // Any one of the four prefixes marks a record line, and compare with the prefix's length
    // matches only at the start of the name.
    for (const char* prefix : {"JEXDevice::", "JEXOptions::", "RsrcMgr::", "CmdLineOpts::"}) {
      record = record || message.compare(name, std::string(prefix).size(), prefix) == 0;
    }
    if (!record) lines.push_back(message);
  }
  return lines;
}

// Each case expects the exact sequence of dialog lines. A null act adds no window callback, so
// nothing clicks and the update dialog ends by its timer, which wraps OnOK. Declining the licence
// leaves only the three initialisation lines.
TEST_F(JEXDialogsTest, HandlersTraceOpeningAndClosing) {
  struct Case {
    const char* name;
    Factory make;
    std::function<void(Window&)> act;
    std::vector<std::string> messages;
  } cases[] = {
      {"welcome continued", make(tmpl::kWelcome), [](Window& w) { w.click(1); },
       {"+JEXWelcome::OnInitDialog(): ", "JEXWelcome::OnInitDialog(): Open", "-JEXWelcome::OnInitDialog(): ",
        "+JEXWelcome::OnOK(): ", "JEXWelcome::OnOK(): Closed", "-JEXWelcome::OnOK(): "}},
      {"welcome closed", make(tmpl::kWelcome), [](Window& w) { w.requestClose(); },
       {"+JEXWelcome::OnInitDialog(): ", "JEXWelcome::OnInitDialog(): Open", "-JEXWelcome::OnInitDialog(): ",
        "+JEXWelcome::OnClose(): ", "JEXWelcome::OnClose(): Closed - close button", "-JEXWelcome::OnClose(): "}},
      {"licence agreed", make(tmpl::kEula), [](Window& w) { w.click(1); },
       {"+JEXEula::OnInitDialog(): ", "JEXEula::OnInitDialog(): Open", "-JEXEula::OnInitDialog(): ",
        "+JEXEula::OnOK(): ", "JEXEula::OnOK(): Closed", "-JEXEula::OnOK(): "}},
      {"licence declined", make(tmpl::kEula), [](Window& w) { w.click(2); },
       {"+JEXEula::OnInitDialog(): ", "JEXEula::OnInitDialog(): Open", "-JEXEula::OnInitDialog(): "}},
      {"licence closed", make(tmpl::kEula), [](Window& w) { w.requestClose(); },
       {"+JEXEula::OnInitDialog(): ", "JEXEula::OnInitDialog(): Open", "-JEXEula::OnInitDialog(): ",
        "+JEXEula::OnClose(): ", "JEXEula::OnClose(): Closed - close Button", "-JEXEula::OnClose(): "}},
      {"update continued", make(tmpl::kUpdate), [](Window& w) { w.click(1); },
       {"+JEXUpdate::OnInitDialog(): ", "JEXUpdate::OnInitDialog(): Open",
        "JEXUpdate::OnInitDialog(): Updated device - Q300", "-JEXUpdate::OnInitDialog(): ", "+JEXUpdate::OnOK()",
        "-JEXUpdate::OnOK()"}},
      {"update timed out", make(tmpl::kUpdate), nullptr,
       {"+JEXUpdate::OnInitDialog(): ", "JEXUpdate::OnInitDialog(): Open",
        "JEXUpdate::OnInitDialog(): Updated device - Q300", "-JEXUpdate::OnInitDialog(): ", "+5 second timer elapsed",
        "+JEXUpdate::OnOK()", "-JEXUpdate::OnOK()", "-5 second timer elapsed"}},
      {"update closed", make(tmpl::kUpdate), [](Window& w) { w.requestClose(); },
       {"+JEXUpdate::OnInitDialog(): ", "JEXUpdate::OnInitDialog(): Open",
        "JEXUpdate::OnInitDialog(): Updated device - Q300", "-JEXUpdate::OnInitDialog(): ", "+JEXUpdate::OnClose()",
        "-JEXUpdate::OnClose()"}},
      {"summary", make(tmpl::kFinish), [](Window& w) { w.click(2); },
       {"+JEXSummary::OnInitDialog(): ", "JEXSummary::OnInitDialog(): Open", "JEXSummary::OnInitDialog(): Summary List",
        "JEXSummary::OnInitDialog(): Summary List - Updated Device Q300 ver ", "-JEXSummary::OnInitDialog(): "}},
      {"status and errors write nothing", make(tmpl::kStatus),
       [this](Window& w) {
         // The close request comes before progress is set to 100; this case, like the three error
         // dialogs after it, expects no dialog lines at all.
         w.requestClose();
         context.updateProgress = 100;
       },
       {}},
      {"error", make(tmpl::kError), [](Window& w) { w.click(1); }, {}},
      {"SPR", make(tmpl::kErrorSpr), [](Window& w) { w.click(1); }, {}},
      {"revision", make(tmpl::kErrorRev), [](Window& w) { w.click(1); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    std::unique_ptr<JEXDialog> dialog = c.make();
    if (c.act) onWindow(dialog->templateId(), c.act);
    // The result is not checked here; only the filtered log is compared.
    dialog->doModal();
    EXPECT_EQ(dialogLines(log.messages()), c.messages);
  }
}

// Code 5 is outside the switch, so initialisation ends the dialog with OK and no window is left
// for any action.
TEST_F(JEXDialogsTest, AnErrorCodeWithoutTextsEndsAtOnceWithOne) {
  JEXError unknown(context, 5);
  EXPECT_EQ(unknown.doModal(), ui::kResultOk);
  EXPECT_TRUE(backend.windows().empty());
}

}  // namespace
}  // namespace wizard
