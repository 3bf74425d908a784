#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/SystemError.h"

namespace platform {
namespace {

TEST(DynamicLibrary, RefusesNamesThatTheSystemWouldSearchFor) {
  // The C library can be found by bare name through the system's search path; by design it is not.
  for (const wchar_t* name : {L"libc.so.6", L"./libc.so.6", L""}) {
    EXPECT_EQ(loadLibrary(name), nullptr) << name;
    EXPECT_EQ(lastError(), EINVAL);
  }
}

TEST(DynamicLibrary, MissingFileFails) {
  EXPECT_EQ(loadLibrary(L"/nonexistent-dir/JEXComm.so"), nullptr);
  EXPECT_EQ(lastError(), ENOENT);
}

TEST(DynamicLibrary, NullHandleIsHarmless) {
  EXPECT_EQ(findSymbol(nullptr, "anything"), nullptr);
  EXPECT_FALSE(unloadLibrary(nullptr));
}

}  // namespace
}  // namespace platform
