#include "Common/LibraryFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace {

using MakeNumber = int* (*)(int);

const LibraryFactory<MakeNumber>::Texts kTexts{L"no factory", L"no object"};

struct LogLines {
  LibraryFactory<MakeNumber>::Log log() {
    return [this](const std::wstring& text) { lines.push_back(text); };
  }
  std::vector<std::wstring> lines;
};

const std::wstring& libraryPath() {
  static const std::wstring path = platform::fromUtf8(FACTORY_LIBRARY);
  return path;
}

TEST(LibraryFactory, EachFailedStepWritesItsLineAndIsTriedAgain) {
  LogLines log;
  LibraryFactory<MakeNumber> library("makeNumber", kTexts);
  EXPECT_EQ(library.make(L"/nonexistent/FactoryLibrary.so", log.log(), 1), nullptr);
  EXPECT_EQ(library.make(libraryPath(), log.log(), 0), nullptr);
  std::unique_ptr<int> made(library.make(libraryPath(), log.log(), 7));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(*made, 7);
  EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"LoadLibrary() failed on path= /nonexistent/FactoryLibrary.so",
                                                  L"no object"}));
  EXPECT_TRUE(library.unload());
}

TEST(LibraryFactory, ALibraryWithoutTheFactoryStaysLoaded) {
  LogLines log;
  LibraryFactory<MakeNumber> library("noSuchFactory", kTexts);
  EXPECT_EQ(library.make(libraryPath(), log.log(), 1), nullptr);
  EXPECT_EQ(library.make(libraryPath(), log.log(), 1), nullptr);
  EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"no factory", L"no factory"}));
  EXPECT_TRUE(library.unload());
}

TEST(LibraryFactory, OnceLoadedThePathNoLongerCounts) {
  LogLines log;
  LibraryFactory<MakeNumber> library("makeNumber", kTexts);
  std::unique_ptr<int> first(library.make(libraryPath(), log.log(), 1));
  std::unique_ptr<int> second(library.make(L"/nonexistent/FactoryLibrary.so", log.log(), 2));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(*second, 2);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(library.unload());
}

TEST(LibraryFactory, NothingToUnloadBeforeALoad) {
  LibraryFactory<MakeNumber> library("makeNumber", kTexts);
  EXPECT_FALSE(library.unload());
}

}  // namespace
