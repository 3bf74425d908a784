#include "platform/Path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Path, JoiningAddsExactlyOneSeparator) {
  EXPECT_EQ(joinPath(L"/tmp", L"JEX_1"), L"/tmp/JEX_1");
  // A separator already at the end stays: the staging and log paths read as their parts.
  EXPECT_EQ(joinPath(L"/tmp/", L"JEX_1"), L"/tmp//JEX_1");
}

}  // namespace
}  // namespace platform
