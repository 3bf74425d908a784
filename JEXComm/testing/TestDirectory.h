#pragma once
// A fresh directory for one test, removed with everything in it when the test ends.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace jexcomm::testing {

class TestDirectory {
 public:
  // Named after the running test, or `name` outside a test.
  explicit TestDirectory(const std::string& name = "") {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = info != nullptr ? std::string(info->test_suite_name()) + "-" + info->name() : name;
    for (char& c : tag) {
      if (c == '/') c = '-';
    }
    path_ = systemTemp() / ("jexcomm-" + std::to_string(::getpid()) + "-" + tag);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TestDirectory() { std::filesystem::remove_all(path_); }
  TestDirectory(const TestDirectory&) = delete;
  TestDirectory& operator=(const TestDirectory&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  void write(const std::string& name, const std::string& text) const { std::ofstream(path_ / name) << text; }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  // The system's temporary directory as the process found it, before a test pointed TEMP at
  // a directory of its own.
  static const std::filesystem::path& systemTemp() {
    static const std::filesystem::path temp = std::filesystem::temp_directory_path();
    return temp;
  }

  std::filesystem::path path_;
};

}  // namespace jexcomm::testing
