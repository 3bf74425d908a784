#pragma once
// A fresh directory for one test under the system's temporary directory (as the process found
// it, before any test pointed TEMP elsewhere), named after the running test, and removed with
// everything in it when the test ends, read-only directories included.
#include <filesystem>
#include <string>

namespace jex_testing {

namespace fs = std::filesystem;

class TempDirectory {
 public:
  // `tag` names it outside a test (or adds to the test's name).
  explicit TempDirectory(const std::string& tag = "");
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

  // The bytes of a file in the directory, as readFile and writeFile below.
  std::string read(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;

 private:
  fs::path path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string readFile(const fs::path& path);
// Creates or replaces the file with exactly these bytes.
void writeFile(const fs::path& path, const std::string& bytes);

}  // namespace jex_testing
