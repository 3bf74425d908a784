#include "Common/CmdLineOpts.h"

#include <gtest/gtest.h>

#include "Common/testing/LogCapture.h"

namespace {

struct Case {
  std::vector<const wchar_t*> argv;
  int32_t flag;
  int32_t appMode = 1;
  bool errors = false;
  bool force = true;
  int32_t dialog = 0;
  std::vector<std::wstring> devices{};
  bool lFlag = false;
};

TEST(CmdLineOpts, Grammar) {
  const std::vector<Case> cases{
      {{L"prog.exe"}, 0},
      {{L"prog.exe", L"-m", L"2", L"-e", L"1", L"-d", L"dev1,dev2"}, 0, 2, true, true, 0, {L"dev1", L"dev2"}},
      {{L"prog.exe", L"-m", L"4"}, 1},
      {{L"prog.exe", L"-m"}, 1},
      {{L"prog.exe", L"-d", L"a,,b, ,c,"}, 0, 1, false, true, 0, {L"a", L"b", L"c"}},
      {{L"prog.exe", L"-d", L"a, b"}, 0, 1, false, true, 0, {L"a", L" b"}},
      {{L"prog.exe", L"-M", L"2", L"-m", L"3"}, 1, 3},
      {{L"prog.exe", L"-dialog", L"-1"}, 1},
      {{L"prog.exe", L"-dialog", L"12"}, 0, 1, false, true, 12},
      {{L"prog.exe", L"-dialog", L"abc"}, 0},
      {{L"prog.exe", L"-f", L"2", L"-l", L"1"}, 0, 1, false, false, 0, {}, true},
      {{L"prog.exe", L"-e", L"3"}, 1},
      {{L"prog.exe", L"-m", L"2x", L"-e", L" 1"}, 0, 2, true},
      // Repeated options: the last valid value wins, device names accumulate.
      {{L"prog.exe", L"-m", L"2", L"-m", L"3", L"-m", L"9"}, 1, 3},
      {{L"prog.exe", L"-d", L"a", L"-d", L"b,c"}, 0, 1, false, true, 0, {L"a", L"b", L"c"}},
      {{L"prog.exe", L"stray"}, 1},
      // Argument 0 is the program path whatever its name: the first option is never skipped.
      {{L"/usr/local/bin/jex", L"-m", L"2"}, 0, 2},
      {{L"jex", L"-m", L"3", L"-d", L"x"}, 0, 3, false, true, 0, {L"x"}},
  };
  for (const Case& c : cases) {
    CmdLineOpts options;
    const int32_t flag = options.parseCmdLine(static_cast<int32_t>(c.argv.size()), c.argv.data());
    std::wstring all;
    for (const wchar_t* a : c.argv) all += std::wstring(a) + L" ";
    SCOPED_TRACE(std::string(all.begin(), all.end()));
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(options.getAppMode(), c.appMode);
    EXPECT_EQ(options.getErrors(), c.errors);
    EXPECT_EQ(options.getForceMode(), c.force);
    EXPECT_EQ(options.getDialogNum(), c.dialog);
    EXPECT_EQ(options.getDeviceList(), c.devices);
    EXPECT_EQ(options.getListFlag(), c.lFlag);
  }
}

TEST(CmdLineOpts, LogLines) {
  struct LogCase {
    std::vector<const wchar_t*> argv;
    std::vector<std::string> lines;
  };
  const std::vector<LogCase> cases{
      {{L"C:/Tools/Jex.Exe", L"-m", L"2"},
       {"+CmdLineOpts::parseCmdLine: ", "CmdLineOpts::parseCmdLine: App path: C:/Tools/Jex.Exe",
        "CmdLineOpts::parseCmdLine: CL option: -m: 2", "CmdLineOpts::parseCmdLine: Command line parsing successful!",
        "-CmdLineOpts::parseCmdLine: "}},
      {{L"/opt/jex", L"-m"},
       {"CmdLineOpts::parseCmdLine: App path: Not Provided", "CmdLineOpts::parseCmdLine: CL option: -m: ",
        "CmdLineOpts::parseCmdLine: Param without argument!: -m"}},
      {{L"jex", L"-m", L"4", L"-dialog", L"-1"},
       {"CmdLineOpts::parseCmdLine: Invalid command line argument!: -m 4",
        "CmdLineOpts::parseCmdLine: Invalid command line argument!: -dialog -1"}},
      {{L"jex", L"-M", L"2", L"last"},
       {"CmdLineOpts::parseCmdLine: Invalid command line argument!: -M 2",
        "CmdLineOpts::parseCmdLine: Invalid command line argument!: last"}},
  };
  for (const LogCase& c : cases) {
    LogCapture log;
    {
      CmdLineOpts options;
      options.parseCmdLine(static_cast<int32_t>(c.argv.size()), c.argv.data());
    }
    for (const std::string& line : c.lines) EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_EQ(log.count("CmdLineOpts::parseCmdLine: Command line parsing successful!"),
              c.lines.size() == 5 ? 1u : 0u);
    EXPECT_TRUE(log.contains("+CmdLineOpts::CmdLineOpts(): "));
    EXPECT_TRUE(log.contains("-CmdLineOpts::~CmdLineOpts(): "));
  }
}

TEST(CmdLineOpts, GettersLogTheirResults) {
  LogCapture log;
  CmdLineOpts options;
  const wchar_t* argv[] = {L"jex", L"-e", L"1", L"-dialog", L"7", L"-m", L"3"};
  options.parseCmdLine(7, argv);
  options.getAppMode();
  options.getErrors();
  options.getForceMode();
  options.getDialogNum();
  options.getDeviceList();
  for (const char* line : {"CmdLineOpts::getAppMode: rc=3.", "CmdLineOpts::getErrors: rc=true.",
                           "CmdLineOpts::getForceMode: rc=true.", "CmdLineOpts::getDialogNum: rc=7.",
                           "CmdLineOpts::getDeviceList: "}) {
    EXPECT_TRUE(log.contains(line)) << line;
  }
}

}  // namespace
