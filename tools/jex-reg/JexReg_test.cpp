// Runs the real jex-reg binary against a hive in a directory of each test's own.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempDirectory.h"
#include "testing/WindowsText.h"

namespace {

namespace fs = std::filesystem;
using jex_testing::readFile;

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kTalvern = "HKLM\\Software\\Talvern";

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class JexRegTest : public ::testing::Test {
 protected:
  void SetUp() override { environment_.set("JEX_REGISTRY", hive_); }

  // Starts jex-reg with its output going to files named after `tag`.
  pid_t start(const std::vector<std::string>& args, const std::string& tag) const {
    std::string out = (dir_ / (tag + ".out")).string();
    std::string err = (dir_ / (tag + ".err")).string();
    pid_t child = fork();
    if (child == 0) {
      int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>(JEX_REG_BINARY)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(JEX_REG_BINARY, argv.data());
      _exit(127);
    }
    return child;
  }

  Result finish(pid_t child, const std::string& tag) const {
    Result result;
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = readFile(dir_ / (tag + ".out"));
    result.err = readFile(dir_ / (tag + ".err"));
    fs::remove(dir_ / (tag + ".out"));
    fs::remove(dir_ / (tag + ".err"));
    return result;
  }

  Result run(const std::vector<std::string>& args) const { return finish(start(args, "run"), "run"); }

  void writeHive(const std::string& text) const { jex_testing::writeFile(hive_, text); }
  std::string write(const std::string& name, const std::string& bytes) const {
    dir_.write(name, bytes);
    return (dir_ / name).string();
  }

  jex_testing::TempDirectory dir_;
  std::string hive_ = (dir_ / "registry.reg").string();
  jex_testing::ScopedEnvironment environment_;
};

TEST_F(JexRegTest, SetsGetsAndListsValues) {
  struct Step {
    std::vector<std::string> set;
    std::vector<std::string> get;
    const char* printed;
  } steps[] = {
      {{kTalvern, "jexlog", "dword", "1"}, {kTalvern, "jexlog"}, "1\n"},
      {{kTalvern, "JexRetCode", "dword", "0x0b"}, {"hkey_local_machine\\SOFTWARE\\talvern", "JEXRETCODE"}, "11\n"},
      {{kTalvern, "max", "dword", "4294967295"}, {kTalvern, "max"}, "4294967295\n"},
      {{kTalvern, "hexmax", "dword", "0XFFFFFFFF"}, {kTalvern, "hexmax"}, "4294967295\n"},
      {{"HKLM\\Software\\TalvernInkjet\\JEX", "Model_X 1", "sz", "1.2.3"},
       {"HKLM\\Software\\TalvernInkjet\\JEX", "model_x 1"}, "1.2.3\n"},
      {{"HKEY_LOCAL_MACHINE\\Software\\Vosk", "@", "sz", "C:\\dir \"q\" \xE2\x82\xAC"},
       {"HKLM\\Software\\Vosk", "@"}, "C:\\dir \"q\" \xE2\x82\xAC\n"},
  };
  for (const auto& step : steps) {
    std::vector<std::string> set{"set"};
    set.insert(set.end(), step.set.begin(), step.set.end());
    Result s = run(set);
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.out, "");
    std::vector<std::string> get{"get"};
    get.insert(get.end(), step.get.begin(), step.get.end());
    Result g = run(get);
    EXPECT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(g.out, step.printed);
  }
  Result list = run({"list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, kHeader +
                          "[HKEY_LOCAL_MACHINE\\Software]\n\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n"
                          "\"jexlog\"=dword:00000001\n\"JexRetCode\"=dword:0000000b\n"
                          "\"max\"=dword:ffffffff\n\"hexmax\"=dword:ffffffff\n\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\TalvernInkjet]\n\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\TalvernInkjet\\JEX]\n\"Model_X 1\"=\"1.2.3\"\n\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Vosk]\n@=\"C:\\\\dir \\\"q\\\" \xE2\x82\xAC\"\n\n");
  EXPECT_EQ(list.out, readFile(hive_));

  // What the program itself reads: a string of 4 bytes with its null.
  platform::RegValue value;
  ASSERT_EQ(platform::Registry().queryValue(L"Software\\TalvernInkjet\\JEX", L"Model_X 1", value), 0);
  EXPECT_EQ(value, platform::RegValue::string(L"1.2.3"));
}

TEST_F(JexRegTest, PrintsOtherTypesAsHexBytes) {
  writeHive(kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"q\"=hex(b):01,00,00,00,00,00,00,00\n"
                      "\"bin\"=hex:de,ad\n\"none\"=hex(0):\n\"exp\"=hex(2):25,00,41,00,25,00,00,00\n"
                      "\"short\"=hex(4):01,02\n");
  struct Case {
    const char* name;
    const char* printed;
  } cases[] = {
      {"q", "01,00,00,00,00,00,00,00\n"},
      {"bin", "de,ad\n"},
      {"none", "\n"},
      {"exp", "%A%\n"},
      {"short", "01,02\n"},
  };
  for (const auto& c : cases) {
    Result g = run({"get", "HKLM\\K", c.name});
    EXPECT_EQ(g.status, 0) << c.name;
    EXPECT_EQ(g.out, c.printed) << c.name;
  }
}

TEST_F(JexRegTest, AbsentValuesAndKeysExitOne) {
  Result missingHive = run({"get", kTalvern, "jexlog"});
  EXPECT_EQ(missingHive.status, 1);
  EXPECT_NE(missingHive.err.find("not found"), std::string::npos);
  EXPECT_FALSE(fs::exists(hive_)) << "a read creates no hive";

  ASSERT_EQ(run({"set", kTalvern, "a", "dword", "1"}).status, 0);
  ASSERT_EQ(run({"set", kTalvern + "\\Sub", "b", "dword", "2"}).status, 0);
  EXPECT_EQ(run({"get", kTalvern, "missing"}).status, 1);
  EXPECT_EQ(run({"get", "HKLM\\Software\\Vosk", "a"}).status, 1);
  EXPECT_EQ(run({"delete", kTalvern, "missing"}).status, 1);
  EXPECT_EQ(run({"delete", kTalvern, "A"}).status, 0);
  EXPECT_EQ(run({"get", kTalvern, "a"}).status, 1);
  EXPECT_EQ(run({"delete", "hklm\\software\\TALVERN"}).status, 0);
  EXPECT_EQ(run({"get", kTalvern + "\\Sub", "b"}).status, 1);
  EXPECT_EQ(run({"delete", kTalvern}).status, 1);
  EXPECT_EQ(run({"list"}).out, kHeader + "[HKEY_LOCAL_MACHINE\\Software]\n\n");
}

TEST_F(JexRegTest, UsageErrorsExitTwoAndChangeNothing) {
  const std::vector<std::string> cases[] = {
      {},
      {"frobnicate"},
      {"list", "extra"},
      {"get", kTalvern},
      {"get", kTalvern, "a", "b"},
      {"set", kTalvern, "a", "dword"},
      {"set", kTalvern, "a", "dword", "-1"},
      {"set", kTalvern, "a", "dword", "4294967296"},
      {"set", kTalvern, "a", "dword", "0x100000000"},
      {"set", kTalvern, "a", "dword", "0x"},
      {"set", kTalvern, "a", "dword", "12abc"},
      {"set", kTalvern, "a", "dword", ""},
      {"set", kTalvern, "a", "qword", "1"},
      {"set", "HKCU\\Software", "a", "dword", "1"},
      {"set", "Software\\Talvern", "a", "dword", "1"},
      {"set", "HKLM\\Software\\\\Talvern", "a", "dword", "1"},
      {"delete"},
      {"delete", "HKLM"},
      {"delete", kTalvern, "a", "b"},
      {"import"},
      {"import", "a.reg", "b.reg"},
      {"export"},
      {"export", "HKCU\\Software", "out.reg"},
      {"export", kTalvern, "out.reg", "more"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "] ";
    Result r = run(args);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find("usage: jex-reg"), std::string::npos) << shown;
    EXPECT_EQ(r.out, "") << shown;
  }
  EXPECT_FALSE(fs::exists(hive_));
  EXPECT_FALSE(fs::exists(dir_ / "out.reg"));
  Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: jex-reg"), std::string::npos);
}

// A file as the registry editor exports it (UTF-16LE, CR LF), with every value type, names
// beyond ASCII and the \n escape of other exporters: imported, exported in the same form and
// imported again into an empty hive, it gives the same hive and the same file.
TEST_F(JexRegTest, ImportAndExportRoundTripEveryValueTypeAndNonAsciiNames) {
  const std::string file = write("windows.reg", jex_testing::utf16leFile(
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_LOCAL_MACHINE\\Software\\Talvern]\r\n"
      u"\"jexlog\"=dword:00000001\r\n"
      u"\"JexRetCode\"=dword:0000000b\r\n\r\n"
      u"[HKEY_LOCAL_MACHINE\\Software\\Caf\u00E9 \u2603]\r\n"
      u"@=\"Gr\u00F6\u00DFe \u20AC\"\r\n"
      u"\"Mod\u00E8le \U0001F600\"=\"\u00DCn\u00EFc\u00F6d\u00E9 \U0001F600\"\r\n"
      u"\"path\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
      u"\"list\"=hex(7):61,00,00,00,e9,00,00,00,00,00\r\n"
      u"\"q\"=hex(b):01,02,03,04,05,06,07,08\r\n"
      u"\"bin\"=hex:de,ad,\\\r\n  be,ef\r\n"
      u"\"none\"=hex(0):\r\n"
      u"\"big-endian\"=hex(5):00,00,00,01\r\n"
      u"\"lines\"=\"one\\ntwo\"\r\n\r\n"));
  const std::string expected = jex_testing::utf16leFile(
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
      u"[HKEY_LOCAL_MACHINE\\Software\\Talvern]\r\n"
      u"\"jexlog\"=dword:00000001\r\n"
      u"\"JexRetCode\"=dword:0000000b\r\n\r\n"
      u"[HKEY_LOCAL_MACHINE\\Software\\Caf\u00E9 \u2603]\r\n"
      u"@=\"Gr\u00F6\u00DFe \u20AC\"\r\n"
      u"\"Mod\u00E8le \U0001F600\"=\"\u00DCn\u00EFc\u00F6d\u00E9 \U0001F600\"\r\n"
      u"\"path\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
      u"\"list\"=hex(7):61,00,00,00,e9,00,00,00,00,00\r\n"
      u"\"q\"=hex(b):01,02,03,04,05,06,07,08\r\n"
      u"\"bin\"=hex:de,ad,be,ef\r\n"
      u"\"none\"=hex(0):\r\n"
      u"\"big-endian\"=hex(5):00,00,00,01\r\n"
      u"\"lines\"=hex(1):6f,00,6e,00,65,00,0a,00,74,00,77,00,6f,00,00,00\r\n\r\n");

  Result imported = run({"import", file});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out + imported.err, "");
  // The hive stays in its own form, UTF-8 with LF.
  const std::string hive = readFile(hive_);
  EXPECT_EQ(hive.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(hive.find('\r'), std::string::npos);
  const std::string cafe = "HKLM\\Software\\Caf\xC3\xA9 \xE2\x98\x83";
  Result text = run({"get", cafe, "Mod\xC3\xA8le \xF0\x9F\x98\x80"});
  EXPECT_EQ(text.out, "\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9 \xF0\x9F\x98\x80\n") << text.err;

  Result exported = run({"export", (dir_ / "all.reg").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(readFile(dir_ / "all.reg"), expected);

  fs::remove(hive_);
  ASSERT_EQ(run({"import", (dir_ / "all.reg").string()}).status, 0);
  EXPECT_EQ(readFile(hive_), hive);
  ASSERT_EQ(run({"export", "HKEY_LOCAL_MACHINE", (dir_ / "again.reg").string()}).status, 0);
  EXPECT_EQ(readFile(dir_ / "again.reg"), expected);

  // One key with its subkeys, found without regard to case beyond ASCII too.
  Result key = run({"export", "hklm\\SOFTWARE\\TALVERN", (dir_ / "talvern.reg").string()});
  ASSERT_EQ(key.status, 0) << key.err;
  EXPECT_EQ(readFile(dir_ / "talvern.reg"), jex_testing::utf16leFile(
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Talvern]\r\n"
      u"\"jexlog\"=dword:00000001\r\n\"JexRetCode\"=dword:0000000b\r\n\r\n"));
  ASSERT_EQ(run({"export", "HKLM\\software\\CAF\xC3\x89 \xE2\x98\x83", (dir_ / "cafe.reg").string()}).status, 0);
  EXPECT_EQ(readFile(dir_ / "cafe.reg").substr(0, 2), "\xFF\xFE");

  Result missing = run({"export", "HKLM\\Software\\Missing", (dir_ / "missing.reg").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "jex-reg: HKLM\\Software\\Missing: not found\n");
  EXPECT_FALSE(fs::exists(dir_ / "missing.reg"));
  Result unwritable = run({"export", (dir_ / "no-such-dir" / "out.reg").string()});
  EXPECT_EQ(unwritable.status, 3);
  EXPECT_EQ(unwritable.err, "jex-reg: " + (dir_ / "no-such-dir" / "out.reg").string() + ": No such file or directory\n");
}

TEST_F(JexRegTest, AMalformedImportChangesNothing) {
  ASSERT_EQ(run({"set", kTalvern, "jexlog", "dword", "1"}).status, 0);
  const std::string before = readFile(hive_);
  const std::string file = write("bad.reg", jex_testing::utf16leFile(
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Talvern]\r\n"
      u"\"jexlog\"=dword:00000000\r\n[HKEY_CURRENT_USER\\Software]\r\n"));
  Result r = run({"import", file});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "jex-reg: " + file + ": line 5: keys must lie under HKEY_LOCAL_MACHINE\n");
  EXPECT_EQ(readFile(hive_), before);
  Result missing = run({"import", (dir_ / "missing.reg").string()});
  EXPECT_EQ(missing.status, 3);
  EXPECT_EQ(missing.err, "jex-reg: " + (dir_ / "missing.reg").string() + ": No such file or directory\n");
}

TEST_F(JexRegTest, AMalformedHiveIsNamedWithItsLineAndLeftAlone) {
  const std::string malformed = kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n\"jexlog\"=dword:1\n"
                                          "\"bad\"=hex:0g\n";
  writeHive(malformed);
  const std::string message = hive_ + ": line 5: expected ',' between hex bytes";
  const std::vector<std::string> commands[] = {
      {"list"},
      {"get", kTalvern, "jexlog"},
      {"set", kTalvern, "other", "dword", "1"},
      {"delete", kTalvern, "jexlog"},
      {"delete", kTalvern},
  };
  for (const auto& args : commands) {
    Result r = run(args);
    EXPECT_EQ(r.status, 3) << args[0];
    EXPECT_EQ(r.err, "jex-reg: " + message + "\n") << args[0];
  }
  EXPECT_EQ(readFile(hive_), malformed);
}

// Many jex-reg processes set or import different values at the same moment while others
// list the hive: every value arrives, and no listing ever meets a half-written file.
TEST_F(JexRegTest, ConcurrentSetsAndImportsFromManyProcessesLoseNoValue) {
  constexpr int kProcesses = 24;
  auto hexByte = [](int n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    return std::string{kDigits[n >> 4], kDigits[n & 0xF]};
  };
  std::vector<std::string> imports;
  for (int i = 0; i < kProcesses; ++i) {
    imports.push_back(write("import" + std::to_string(i) + ".reg",
                            kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\n\"w" + std::to_string(i) +
                                "\"=hex(4):" + hexByte(i) + ",00,00,00\n"));
  }
  std::vector<std::pair<pid_t, std::string>> started;
  for (int i = 0; i < kProcesses; ++i) {
    std::string tag = "set" + std::to_string(i);
    started.emplace_back(start({"set", kTalvern, "v" + std::to_string(i), "dword", std::to_string(i)}, tag), tag);
    tag = "import" + std::to_string(i);
    started.emplace_back(start({"import", imports[i]}, tag), tag);
    tag = "list" + std::to_string(i);
    started.emplace_back(start({"list"}, tag), tag);
  }
  for (const auto& [pid, tag] : started) {
    ASSERT_GT(pid, 0);
    Result r = finish(pid, tag);
    EXPECT_EQ(r.status, 0) << tag << ": " << r.err;
  }
  for (int i = 0; i < kProcesses; ++i) {
    for (const char* prefix : {"v", "w"}) {
      Result g = run({"get", kTalvern, prefix + std::to_string(i)});
      EXPECT_EQ(g.status, 0);
      EXPECT_EQ(g.out, std::to_string(i) + "\n");
    }
  }
}

}  // namespace
