#include "platform/Registry.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/ScopedEnvironment.h"
#include "testing/TempDirectory.h"
#include "testing/WindowsText.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::wstring kTalvern = L"Software\\Talvern";

// Each test gets its own directory, with JEX_REGISTRY naming a hive inside it.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { environment_.set("JEX_REGISTRY", hive_); }

  std::string readHive() const { return jex_testing::readFile(hive_); }
  void writeHive(const std::string& text) const { jex_testing::writeFile(hive_, text); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  jex_testing::TempDirectory dir_;
  std::string hive_ = (dir_ / "registry.reg").string();
  jex_testing::ScopedEnvironment environment_;
};

TEST_F(RegistryTest, FollowsJexRegistryElseTheMachineWideDefault) {
  EXPECT_EQ(Registry().hivePath(), hive_);
  environment_.set("JEX_REGISTRY", nullptr);
  EXPECT_EQ(Registry().hivePath(), "/var/lib/jex/registry.reg");
}

TEST_F(RegistryTest, AMissingHiveReadsAsEmptyAndTheFirstWriteCreatesItWithItsDirectories) {
  hive_ = (dir_ / "a" / "b" / "registry.reg").string();
  Registry registry(hive_);
  RegValue value;
  EXPECT_EQ(registry.queryValue(kTalvern, L"jexlog", value), ENOENT);
  EXPECT_FALSE(registry.keyExists(kTalvern));
  EXPECT_EQ(registry.deleteValue(kTalvern, L"jexlog"), ENOENT);
  EXPECT_EQ(registry.deleteKey(kTalvern), ENOENT);
  EXPECT_FALSE(fs::exists(dir_ / "a")) << "reading or deleting nothing creates nothing";

  ASSERT_EQ(registry.setValue(kTalvern, L"jexlog", RegValue::dword(1)), 0);
  EXPECT_EQ(readHive(), kHeader + "[HKEY_LOCAL_MACHINE\\Software]\n\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n\"jexlog\"=dword:00000001\n\n");
  struct stat info {};
  ASSERT_EQ(stat(hive_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u) << "every user reads the machine's registry";
  EXPECT_TRUE(registry.keyExists(L"software"));
  ASSERT_EQ(registry.queryValue(L"SOFTWARE\\talvern", L"JEXLOG", value), 0);
  EXPECT_EQ(value, RegValue::dword(1));
}

TEST_F(RegistryTest, NamesMatchWithoutRegardToCaseAndKeepTheirFirstCase) {
  Registry registry;
  ASSERT_EQ(registry.setValue(kTalvern, L"JexLog", RegValue::dword(1)), 0);
  ASSERT_EQ(registry.setValue(L"SOFTWARE\\TALVERN", L"jexlog", RegValue::string(L"on")), 0);
  ASSERT_EQ(registry.createKey(L"software\\talvern\\Sub"), 0);
  EXPECT_EQ(readHive(), kHeader + "[HKEY_LOCAL_MACHINE\\Software]\n\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n\"JexLog\"=\"on\"\n\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\Talvern\\Sub]\n\n");
  RegValue value;
  ASSERT_EQ(registry.queryValue(L"software\\TALVERN", L"JEXLOG", value), 0);
  EXPECT_EQ(value.text(), L"on");
}

// "Read 4 bytes whatever the type", as the log switch and the preset exit code are read.
TEST_F(RegistryTest, AFourByteReadBehavesAsOnWindowsForEveryType) {
  struct Case {
    const char* what;
    RegValue value;
    int result;
    uint32_t size;
    uint32_t number;
  } cases[] = {
      {"dword 1", RegValue::dword(1), 0, 4, 1},
      {"dword 0xFFFFFFFF", RegValue::dword(0xFFFFFFFF), 0, 4, 0xFFFFFFFF},
      {"the text \"1\" is not the number 1", RegValue::string(L"1"), 0, 4, 0x31},
      {"an empty text is its null", RegValue::string(L""), 0, 2, 0},
      {"a longer text does not fit", RegValue::string(L"ab"), EOVERFLOW, 6, 0},
      {"binary of 4 bytes", RegValue{RegType::Binary, {7, 0, 0, 0}}, 0, 4, 7},
      {"binary of 2 bytes", RegValue{RegType::Binary, {7, 1}}, 0, 2, 0x107},
      {"qword does not fit", RegValue{RegType::Qword, {1, 0, 0, 0, 0, 0, 0, 0}}, EOVERFLOW, 8, 0},
      {"no data", RegValue{RegType::None, {}}, 0, 0, 0},
      {"an unusual type", RegValue{static_cast<RegType>(0x1234), {9, 0, 0, 0}}, 0, 4, 9},
  };
  Registry registry;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(registry.setValue(kTalvern, L"v", c.value), 0);
    uint32_t number = 0;
    uint32_t size = sizeof number;
    RegType type = RegType::None;
    EXPECT_EQ(registry.queryValue(kTalvern, L"v", &number, size, &type), c.result);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(type, c.value.type);
    EXPECT_EQ(number, c.number);
    uint32_t asked = 0;
    EXPECT_EQ(registry.queryValue(kTalvern, L"v", nullptr, asked), 0) << "a null buffer asks the size";
    EXPECT_EQ(asked, c.value.data.size());
  }
  uint32_t size = 4;
  uint32_t number = 0;
  EXPECT_EQ(registry.queryValue(kTalvern, L"missing", &number, size), ENOENT);
  EXPECT_EQ(registry.queryValue(L"Software\\Vosk", L"v", &number, size), ENOENT);
}

TEST_F(RegistryTest, DeletesValuesAndKeysWithTheirSubkeys) {
  Registry registry;
  ASSERT_EQ(registry.setValue(kTalvern, L"a", RegValue::dword(1)), 0);
  ASSERT_EQ(registry.setValue(kTalvern, L"", RegValue::string(L"default")), 0);
  ASSERT_EQ(registry.setValue(L"Software\\Talvern\\Sub\\Deeper", L"x", RegValue::dword(2)), 0);
  EXPECT_EQ(registry.deleteValue(kTalvern, L"A"), 0);
  EXPECT_EQ(registry.deleteValue(kTalvern, L"a"), ENOENT);
  RegValue value;
  EXPECT_EQ(registry.queryValue(kTalvern, L"", value), 0);
  EXPECT_EQ(registry.deleteKey(L"software\\talvern\\sub"), 0);
  EXPECT_FALSE(registry.keyExists(L"Software\\Talvern\\Sub\\Deeper"));
  EXPECT_TRUE(registry.keyExists(kTalvern));
  EXPECT_EQ(registry.deleteKey(L"Software\\Talvern\\Sub"), ENOENT);
  EXPECT_EQ(registry.deleteKey(L""), EINVAL);
}

TEST_F(RegistryTest, RefusesNamesTheHiveCannotHold) {
  Registry registry;
  EXPECT_EQ(registry.setValue(L"Software\\\\Talvern", L"a", RegValue::dword(1)), EINVAL);
  EXPECT_EQ(registry.setValue(L"Software\\", L"a", RegValue::dword(1)), EINVAL);
  EXPECT_EQ(registry.setValue(kTalvern, L"line\nbreak", RegValue::dword(1)), EINVAL);
  EXPECT_EQ(registry.createKey(L"new\nline"), EINVAL);
  EXPECT_FALSE(fs::exists(hive_));
}

TEST_F(RegistryTest, AMalformedHiveIsReportedWithItsLineAndNeverRewritten) {
  const std::string malformed = kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n"
                                          "\"jexlog\"=dword:00000001\n\"broken\"=dword:xyz\n";
  writeHive(malformed);
  Registry registry;
  RegValue value;
  uint32_t number = 0;
  uint32_t size = 4;
  EXPECT_EQ(registry.queryValue(kTalvern, L"jexlog", value), EBADMSG);
  EXPECT_EQ(registry.queryValue(kTalvern, L"jexlog", &number, size), EBADMSG);
  EXPECT_EQ(registry.setValue(kTalvern, L"other", RegValue::dword(2)), EBADMSG);
  EXPECT_EQ(registry.createKey(L"Software\\Vosk"), EBADMSG);
  EXPECT_EQ(registry.deleteValue(kTalvern, L"jexlog"), EBADMSG);
  EXPECT_EQ(registry.deleteKey(kTalvern), EBADMSG);
  std::string text;
  std::string error;
  EXPECT_EQ(registry.exportText(text, error), EBADMSG);
  EXPECT_EQ(error, hive_ + ": line 5: dword: needs 1 to 8 hex digits and nothing after them");
  EXPECT_EQ(registry.errorText(EBADMSG), error);
  EXPECT_EQ(readHive(), malformed);
}

TEST_F(RegistryTest, AHiveAsTheRegistryEditorWritesItIsReadAndRewrittenInOurOwnForm) {
  writeHive(jex_testing::utf16leFile(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                          u"[HKEY_LOCAL_MACHINE\\Software\\Talvern]\r\n\"jexlog\"=dword:00000001\r\n"));
  Registry registry;
  uint32_t number = 0;
  uint32_t size = sizeof number;
  ASSERT_EQ(registry.queryValue(kTalvern, L"jexlog", &number, size), 0);
  EXPECT_EQ(number, 1u);
  ASSERT_EQ(registry.setValue(kTalvern, L"JexRetCode", RegValue::dword(3)), 0);
  EXPECT_EQ(readHive(), kHeader + "[HKEY_LOCAL_MACHINE\\Software]\n\n[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n"
                                  "\"jexlog\"=dword:00000001\n\"JexRetCode\"=dword:00000003\n\n");
}

TEST_F(RegistryTest, AnImportIsAppliedWholeOrNotAtAll) {
  Registry registry;
  ASSERT_EQ(registry.setValue(kTalvern, L"jexlog", RegValue::dword(1)), 0);
  const std::string before = readHive();
  const std::string file = (dir_ / "import.reg").string();
  std::string error;

  // The fault is on the last line: the change to jexlog before it is not applied either.
  std::ofstream(file, std::ios::binary) << kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n"
                                                     "\"jexlog\"=dword:0\n\"bad\"=dword:zz\n";
  EXPECT_EQ(registry.importFile(file, error), EBADMSG);
  EXPECT_EQ(error, file + ": line 5: dword: needs 1 to 8 hex digits and nothing after them");
  EXPECT_EQ(readHive(), before);

  const std::string missing = (dir_ / "missing.reg").string();
  EXPECT_EQ(registry.importFile(missing, error), ENOENT);
  EXPECT_EQ(error, missing + ": No such file or directory");
  EXPECT_EQ(registry.importFile(dir_.path().string(), error), EISDIR);
  EXPECT_EQ(readHive(), before);

  // A malformed hive is named, and left as it is.
  std::ofstream(file, std::ios::binary) << kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n\"jexlog\"=dword:0\n";
  writeHive(kHeader + "garbage\n");
  EXPECT_EQ(registry.importFile(file, error), EBADMSG);
  EXPECT_EQ(error, hive_ + ": line 3: expected a [key] line or a value line");
  EXPECT_EQ(readHive(), kHeader + "garbage\n");
}

TEST_F(RegistryTest, WritesKeepTheHivesPermissionsAndLeaveNoTemporaryFiles) {
  Registry registry;
  ASSERT_EQ(registry.setValue(kTalvern, L"a", RegValue::dword(1)), 0);
  ASSERT_EQ(chmod(hive_.c_str(), 0600), 0);
  ASSERT_EQ(registry.setValue(kTalvern, L"b", RegValue::dword(2)), 0);
  struct stat info {};
  ASSERT_EQ(stat(hive_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST_F(RegistryTest, TheNextWriteRemovesWhatAKilledWriterLeftBehind) {
  Registry registry;
  ASSERT_EQ(registry.setValue(kTalvern, L"a", RegValue::dword(1)), 0);
  // A writer killed before its rename; names that only look alike stay.
  std::ofstream(dir_ / "registry.reg.a1B2c3") << "[HKEY_LOCAL_MACHINE\\Soft";
  std::ofstream(dir_ / "registry.reg.bak") << "kept";
  std::ofstream(dir_ / "registry.reg.a-b-c-") << "kept";
  fs::create_directory(dir_ / "registry.reg.d4E5f6");
  ASSERT_EQ(registry.setValue(kTalvern, L"b", RegValue::dword(2)), 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"registry.reg", "registry.reg.a-b-c-", "registry.reg.bak",
                                                 "registry.reg.d4E5f6", "registry.reg.lock"}));
}

TEST_F(RegistryTest, AHiveInAPlaceThatCannotBeADirectoryIsMissingToReadersAndDeniedToWriters) {
  writeHive("not a directory");
  Registry registry((dir_ / "registry.reg" / "registry.reg").string());
  RegValue value;
  EXPECT_EQ(registry.queryValue(kTalvern, L"a", value), ENOENT);
  EXPECT_EQ(registry.setValue(kTalvern, L"a", RegValue::dword(1)), ENOTDIR);
}

// A user who may not write the hive (here: root's hive, seen by "nobody") reads it and gets a
// denied write, and the hive stays as it was.
TEST_F(RegistryTest, AnUnwritableHiveIsADeniedWrite) {
  Registry registry;
  ASSERT_EQ(registry.setValue(kTalvern, L"a", RegValue::dword(1)), 0);
  const std::string before = readHive();
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(hive_.c_str(), 0444), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(10);
    }
    RegValue value;
    if (registry.queryValue(kTalvern, L"a", value) != 0 || !(value == RegValue::dword(1))) _exit(11);
    if (registry.setValue(kTalvern, L"a", RegValue::dword(2)) != EACCES) _exit(12);
    if (registry.createKey(L"Software\\Vosk") != EACCES) _exit(13);
    if (registry.deleteValue(kTalvern, L"a") != EACCES) _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readHive(), before);
}

// Several processes write different values at once while another reads: no value is lost,
// and the reader never sees a half-written hive.
TEST_F(RegistryTest, ConcurrentWritersFromSeveralProcessesLoseNothing) {
  constexpr int kWriters = 6;
  constexpr int kValuesEach = 25;
  Registry registry;
  // A large value makes every write long enough for a torn read to show.
  ASSERT_EQ(registry.setValue(kTalvern, L"padding", RegValue{RegType::Binary, std::vector<uint8_t>(200000, 0xAB)}), 0);

  int stopReading[2];
  ASSERT_EQ(pipe(stopReading), 0);
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    close(stopReading[1]);
    fcntl(stopReading[0], F_SETFL, O_NONBLOCK);
    char byte;
    int reads = 0;
    while (read(stopReading[0], &byte, 1) < 0 && errno == EAGAIN) {
      RegValue value;
      int rc = registry.queryValue(kTalvern, L"padding", value);
      if (rc != 0) _exit(100 + rc);
      ++reads;
    }
    _exit(reads > 0 ? 0 : 2);
  }
  close(stopReading[0]);

  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Registry own;
      for (int i = 0; i < kValuesEach; ++i) {
        std::wstring name = L"w" + std::to_wstring(w) + L"_" + std::to_wstring(i);
        if (own.setValue(kTalvern, name, RegValue::dword(static_cast<uint32_t>(w * 1000 + i))) != 0) _exit(1);
      }
      _exit(0);
    }
    writers.push_back(child);
  }
  for (pid_t child : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  close(stopReading[1]);
  int status = 0;
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the reader saw a failed read (status 1) or read nothing (2)";

  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kValuesEach; ++i) {
      uint32_t number = 0;
      uint32_t size = 4;
      std::wstring name = L"w" + std::to_wstring(w) + L"_" + std::to_wstring(i);
      ASSERT_EQ(registry.queryValue(kTalvern, name, &number, size), 0);
      EXPECT_EQ(number, static_cast<uint32_t>(w * 1000 + i));
    }
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

}  // namespace
}  // namespace platform
