#include "program/status/StatusMessenger.h"

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "Common/testing/StdoutCapture.h"

namespace {

struct StatusCase {
  std::wstring device;
  int32_t failure;
  int32_t code;
  std::string line;
};

TEST(StatusMessenger, WritesOneFlushedLinePerStatus) {
  const StatusCase cases[] = {
      {L"PRN1", 1, 7, "Device: PRN1, Result: Failure, ErrorCode: DeviceAlreadyUpToDate"},
      {L"PRN1", 0, 0, "Device: PRN1, Result: Success"},
      {L"10.0.0.7", 1, 2, "Device: 10.0.0.7, Result: Failure, ErrorCode: ErrorIPNoPrinter"},
      {L"10.0.0.7", 1, 3, "Device: 10.0.0.7, Result: Failure, ErrorCode: ErrorIPWrongPrinter"},
      {L"d", 1, 1, "Device: d, Result: Failure, ErrorCode: ErrorBadFW"},
      {L"d", 1, 4, "Device: d, Result: Failure, ErrorCode: ErrorUpdateFailed"},
      // Every other non-zero code, the name-matched-nothing code 9 among them.
      {L"d", 1, 5, "Device: d, Result: Failure, ErrorCode: Miscellaneous Error"},
      {L"d", 1, 6, "Device: d, Result: Failure, ErrorCode: Miscellaneous Error"},
      {L"d", 1, 9, "Device: d, Result: Failure, ErrorCode: Miscellaneous Error"},
      {L"d", 1, -1, "Device: d, Result: Failure, ErrorCode: Miscellaneous Error"},
      {L"d", -5, 8, "Device: d, Result: Failure, ErrorCode: Miscellaneous Error"},
      {std::wstring(L"cut\0here", 8), 0, 0, "Device: cut, Result: Success"},
      {L"Drucker \u00fc", 0, 0, "Device: Drucker \xc3\xbc, Result: Success"},
  };
  StatusMessenger messenger;
  for (const StatusCase& c : cases) {
    jex_testing::StdoutCapture capture;
    std::wstring out = L"previous";
    messenger.displayStatus(c.device, c.failure, c.code, &out);
    // Flushed by displayStatus itself: read straight from the descriptor.
    EXPECT_EQ(capture.text(), c.line + "\n");
    EXPECT_EQ(platform::toUtf8(out), c.line);
  }
}

TEST(StatusMessenger, NullOutWritesOnlyTheLine) {
  StatusMessenger messenger;
  jex_testing::StdoutCapture capture;
  messenger.displayStatus(L"A", 1, 7, nullptr);
  messenger.displayStatus(L"B", 0, 0, nullptr);
  EXPECT_EQ(capture.text(), "Device: A, Result: Failure, ErrorCode: DeviceAlreadyUpToDate\nDevice: B, Result: Success\n");
}

}  // namespace
