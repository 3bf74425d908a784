// The common frame paints the package's background picture; without a readable picture the
// dialog still runs with its background unpainted, and the log says what was wrong.
#include "program/wizard/JEXDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Common/testing/LogCapture.h"
#include "program/wizard/JEXWelcome.h"
#include "program/wizard/testing/WizardFixture.h"
#include "testing/TempDirectory.h"
#include "ui/HeadlessBackend.h"
#include "ui/testing/PictureFiles.h"

namespace wizard {
namespace {

using FrameTest = wizard_testing::WizardFixture;

TEST_F(FrameTest, TheBackgroundIsThePicturePaintedAtTheOriginOrNothing) {
  // The cases share this one file and each changes it for good: it is truncated, then removed,
  // then rewritten, so their order matters.
  const std::filesystem::path picture = packageDir() / "mback.bmp";
  // The size is read once before any case runs, so the truncated case halves the size of the
  // staged picture.
  const uintmax_t fullSize = std::filesystem::file_size(picture);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string logged;  // empty: the picture is painted
  } cases[] = {
      {"staged", [] {}, ""},
      {"truncated", [&] { std::filesystem::resize_file(picture, fullSize / 2); },
       "Background picture not shown: bitmap " + picture.string() + ": bitmap pixels truncated"},
      {"missing", [&] { std::filesystem::remove(picture); },
       "Background picture not shown: bitmap " + picture.string() + ": cannot be opened"},
      {"hostile size",
       [&] {
         // The header declares 16384 x 16384 at 24 bits with no pixel data, so the expected log
         // line names the 4096-per-side limit rather than truncated pixels.
         const std::vector<uint8_t> header = ui::testing::bitmapFile(16384, 16384, 24, {}, {});
         jex_testing::writeFile(picture, std::string(header.begin(), header.end()));
       },
       "Background picture not shown: bitmap " + picture.string() +
           ": bitmap of 16384 x 16384 pixels, more than 4096 on a side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case means the count below sees only this case's lines.
    LogCapture log;
    c.arrange();
    // The dialog is built after arrange, so it meets this case's file.
    JEXWelcome welcome(context);
    // The callback runs once the welcome window exists inside doModal; the recording canvas keeps
    // each bitmap drawn with its place and size.
    onWindow(dialog_template::kWelcome, [&](ui::Window& window) {
      ui::RecordingCanvas canvas;
      window.paint(canvas, ui::kHeadlessFace);
      if (c.logged.empty()) {
        // One bitmap at (0, 0) with the picture's own width and height.
        ASSERT_EQ(canvas.bitmaps.size(), 1u);
        EXPECT_EQ(canvas.bitmaps[0].x, 0);
        EXPECT_EQ(canvas.bitmaps[0].y, 0);
        EXPECT_EQ(canvas.bitmaps[0].width, welcome.picture().width);
        EXPECT_EQ(canvas.bitmaps[0].height, welcome.picture().height);
        // The template fits the picture: nothing of the window is left unpainted.
        EXPECT_LE(window.clientRect().right, welcome.picture().width);
        EXPECT_LE(window.clientRect().bottom, welcome.picture().height);
      } else {
        // Each failing case draws no bitmap and leaves the picture with width 0.
        EXPECT_TRUE(canvas.bitmaps.empty());
        EXPECT_EQ(welcome.picture().width, 0);
      }
      // Clicking OK ends the modal loop, so every case, failing ones included, returns OK.
      window.click(ui::kIdOk);
    });
    EXPECT_EQ(welcome.doModal(), ui::kResultOk);
    if (!c.logged.empty()) {
      // Exactly one log line: the fault is reported once, not once per paint.
      EXPECT_EQ(log.count(c.logged), 1u) << testing::PrintToString(log.messages());
    }
  }
}

}  // namespace
}  // namespace wizard
