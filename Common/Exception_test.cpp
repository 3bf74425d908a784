#include "Common/Exception.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/SystemError.h"

TEST(Exception, CodeZeroHasNoCodeText) {
  Exception plain(L"InterProcessLock has no name", 0, L".\\Common\\InterProcessLock", 16);
  Win32Exception win(L"InterProcessLock has no name", 0, L".\\Common\\InterProcessLock", 16);
  EXPECT_EQ(plain.getCodeText(), L"");
  EXPECT_EQ(win.getCodeText(), L"");
}

TEST(Exception, CodeTexts) {
  EXPECT_EQ(Exception(L"m", 5, L"", 0).getCodeText(), L"5");
  // A code above 2147483647 arrives as a negative 32-bit value.
  EXPECT_EQ(Exception(L"m", static_cast<int32_t>(4294967295u), L"", 0).getCodeText(), L"-1");
  Win32Exception denied(L"m", EACCES, L"", 0);
  EXPECT_EQ(denied.getCodeText(), L"Win32(" + std::to_wstring(EACCES) + L"Permission denied");
}

TEST(Exception, SystemMessageFailureNamesTheLookupError) {
  std::wstring text = getSystemMessage(987654);
  EXPECT_EQ(text, L"Error getting message:" + std::to_wstring(EINVAL));
  EXPECT_EQ(Win32Exception(L"m", 987654, L"", 0).getCodeText(),
            L"Win32(987654Error getting message:" + std::to_wstring(EINVAL));
}

TEST(Exception, CopyKeepsAllFields) {
  Win32Exception original(L"Mutex::acquire() WaitForSingleObject failed", 22, L".\\Common\\Mutex", 103);
  Win32Exception copy = original;
  EXPECT_EQ(copy.getMessage(), original.getMessage());
  EXPECT_EQ(copy.getCode(), 22);
  EXPECT_EQ(copy.getFile(), L".\\Common\\Mutex");
  EXPECT_EQ(copy.getLine(), 103);
  try {
    throw copy;
  } catch (const Exception& e) {
    EXPECT_EQ(e.getCodeText().substr(0, 8), L"Win32(22");
  }
}
