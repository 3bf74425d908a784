#pragma once
// For tests: that an action throws the Win32Exception with this message, code, source file and
// line, as the module reports a failed system call.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Common/Exception.h"

inline void expectWin32Exception(const std::function<void()>& action, const std::wstring& message, int32_t code,
                                 const std::wstring& file, int32_t line) {
  try {
    action();
    ADD_FAILURE() << "no exception";
  } catch (const Win32Exception& e) {
    EXPECT_EQ(e.getMessage(), message);
    EXPECT_EQ(e.getCode(), code);
    EXPECT_EQ(e.getFile(), file);
    EXPECT_EQ(e.getLine(), line);
  }
}
