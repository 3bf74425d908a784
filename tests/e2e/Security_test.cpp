// The real jex program (build/bin/jex) among hostile neighbours: code planted where a careless
// loader would look, lookalikes of its staging directory in the shared temporary directory, a
// log file that is a link to someone else's file, package archives that try to leave their
// directory, and a registry writer killed at random moments. Each test has its own machine
// (registry hive, temporary and profile directories) under a private directory.
#include <dlfcn.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <string_view>
#include <thread>

#include "platform/ExecutableResources.h"
#include "platform/Registry.h"
#include "program/testing/TestEnvironment.h"
#include "sfx/testing/TestArchive.h"
#include "tests/e2e/testing/ProgramRun.h"
#include "program/packing/Packing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using e2e::describe;
using e2e::Environment;
using e2e::ProgramRun;
using testing_env::readFile;

// A run that takes longer than this has hung.
constexpr double kRunLimitSeconds = 60;

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every name below `root` (links not followed) with what it is: a file's content, a link's
// target, "dir" with its owner for a directory. Two equal trees mean nothing was touched.
std::map<std::string, std::string> treeOf(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    struct stat status {};
    lstat(it->path().c_str(), &status);
    const std::string owner = " uid " + std::to_string(status.st_uid) + " links " + std::to_string(status.st_nlink);
    if (it->is_symlink()) {
      tree[name] = "link to " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[name] = "dir" + owner;
    } else {
      tree[name] = "file" + owner + ": " + readFile(it->path());
    }
  }
  return tree;
}

// A user account for the test's lifetime (needs root).
class OtherUser {
 public:
  OtherUser() : name_("jexe2e" + std::to_string(getpid())) {
    // useradd refuses while another process holds the account files: try again shortly.
    for (int attempt = 0; attempt < 50 && !created_; ++attempt) {
      created_ = std::system(("useradd -M -N -s /usr/sbin/nologin " + name_ + " >/dev/null 2>&1").c_str()) == 0;
      if (!created_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (const passwd* entry = created_ ? getpwnam(name_.c_str()) : nullptr) uid_ = entry->pw_uid;
  }
  ~OtherUser() {
    if (created_) std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str());
  }
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;

  bool ok() const { return created_ && uid_ != 0; }
  uid_t uid() const { return uid_; }

  // Gives `path` and everything below it to this user.
  void own(const fs::path& path) const {
    lchown(path.c_str(), uid_, uid_);
    if (!fs::is_directory(fs::symlink_status(path))) return;
    for (const auto& entry : fs::recursive_directory_iterator(path)) lchown(entry.path().c_str(), uid_, uid_);
  }

 private:
  std::string name_;
  bool created_ = false;
  uid_t uid_ = 0;
};

class Security : public ::testing::Test {
 protected:
  // build/bin/jex with `arguments`; no configured or scanned printers unless `changes` say so.
  ProgramRun jex(const std::vector<std::string>& arguments, Environment changes = {},
                 const fs::path& workingDirectory = {}, const fs::path& program = JEX_PROGRAM) {
    changes.emplace("JEXCOMM_DEVICES", "");
    changes.emplace("JEXCOMM_SCAN", std::nullopt);
    return e2e::runProgram(program, arguments, changes, workingDirectory.empty() ? env_.root() : workingDirectory,
                           kRunLimitSeconds, env_.root());
  }
  // A whole run that succeeds: stages, loads the mode, the updater and the communication
  // library, searches, finds nothing and lists nothing (exit 0).
  ProgramRun listingRun(Environment changes = {}) { return jex({"-m", "2", "-l", "1"}, std::move(changes)); }

  // The staging directories in the temporary directory whose names are not in `known`.
  std::vector<std::string> newStagingDirectories(const std::vector<std::string>& known) {
    std::vector<std::string> created;
    for (const std::string& name : env_.tempEntries()) {
      if (name.starts_with("JEX_") && std::find(known.begin(), known.end(), name) == known.end()) created.push_back(name);
    }
    return created;
  }

  testing_env::TestEnvironment env_;
};

TEST_F(Security, PlantedLibrariesInTheWorkingDirectoryNeverRun) {
  const fs::path work = env_.root() / "work";
  fs::create_directories(work);
  for (const char* name : {"NoGuiUpdateMode.so", "Updater.so", "JEXComm.so"}) fs::copy_file(PLANTED_LIBRARY, work / name);
  const fs::path marker = env_.root() / "marker";
  // The plant works: whatever loads it leaves the marker.
  testing_env::runIsolated([&] {
    env_.environment().set("JEX_PLANTED_MARKER", marker.string());
    EXPECT_NE(dlopen((work / "NoGuiUpdateMode.so").c_str(), RTLD_NOW), nullptr);
  });
  ASSERT_EQ(readFile(marker), "planted code ran\n");
  fs::remove(marker);

  env_.enableLogging();
  // An empty element of the search path stands for the working directory.
  for (const std::string searchPath : {":", ":/nonexistent", "/nonexistent::/usr/lib", "/nonexistent:"}) {
    fs::remove(env_.logFile());
    const ProgramRun run =
        jex({"-m", "2"}, {{"TEMP", ""}, {"LD_LIBRARY_PATH", searchPath}, {"JEX_PLANTED_MARKER", marker.string()}}, work);
    EXPECT_EQ(run.exitCode, 4) << searchPath << ": " << describe(run);
    EXPECT_FALSE(fs::exists(marker)) << searchPath << ": planted code ran";
    for (const char* line : {"RsrcMgr::createDirs: Error retrieving environment variable: Err code=2",
                             "IUpdateMode::makeUpdateMode(): LoadLibrary() failed on path= NoGuiUpdateMode.so",
                             "Error creating update mode: rc=7"}) {
      EXPECT_TRUE(env_.logContains(line)) << searchPath << ": " << line;
    }
  }
  EXPECT_TRUE(env_.tempEntries().empty());
}

TEST_F(Security, StagingLookalikesInTheTemporaryDirectory) {
  const fs::path outside = env_.root() / "outside";
  fs::create_directories(outside / "dir");
  writeFile(outside / "canary", "precious");
  writeFile(outside / "dir" / "canary", "precious too");
  const auto outsideBefore = treeOf(outside);
  const fs::path temp = env_.temp();
  // A link named like a staging directory, to a directory with a canary in it.
  fs::create_directory_symlink(outside / "dir", temp / "JEX_1000000001");
  // A staging-like directory of ours with links to the canaries, one level down too.
  fs::create_directories(temp / "JEX_1000000002" / "Package");
  fs::create_symlink(outside / "canary", temp / "JEX_1000000002" / "to-file");
  fs::create_directory_symlink(outside / "dir", temp / "JEX_1000000002" / "Package" / "to-dir");
  fs::create_hard_link(outside / "canary", temp / "JEX_1000000002" / "Package" / "hard");
  // A staging-like directory of another user.
  std::unique_ptr<OtherUser> other;
  std::map<std::string, std::string> theirs;
  if (geteuid() == 0) {
    other = std::make_unique<OtherUser>();
    ASSERT_TRUE(other->ok()) << "useradd failed";
    fs::create_directories(temp / "JEX_1000000003" / "Package");
    writeFile(temp / "JEX_1000000003" / "Package" / "work", "theirs");
    other->own(temp / "JEX_1000000003");
    theirs = treeOf(temp / "JEX_1000000003");
  } else {
    std::cout << "[ NOTE ] not root: the case of another user's directory is left out\n";
  }

  const ProgramRun run = listingRun();
  EXPECT_EQ(run.exitCode, 0) << describe(run);
  EXPECT_EQ(treeOf(outside), outsideBefore);
  // The link is left as it is; our own lookalike is removed with the links inside it, never
  // through them; the other user's directory stays whole; the run staged into a new directory.
  std::vector<std::string> known{"JEX_1000000001", "JEX_1000000002", "JEX_1000000003"};
  const std::vector<std::string> created = newStagingDirectories(known);
  ASSERT_EQ(created.size(), 1u);
  std::vector<std::string> expected{"JEX_1000000001", created[0]};
  if (other) expected.push_back("JEX_1000000003");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(env_.tempEntries(), expected);
  EXPECT_EQ(fs::read_symlink(temp / "JEX_1000000001"), outside / "dir");
  EXPECT_TRUE(fs::exists(temp / created[0] / "Package" / "config.ini"));
  if (other) {
    EXPECT_EQ(treeOf(temp / "JEX_1000000003"), theirs);
    struct stat status {};
    ASSERT_EQ(lstat((temp / "JEX_1000000003").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, other->uid());
    fs::remove_all(temp / "JEX_1000000003");
  }
}

// Someone who knows how staging names its directory ("JEX_" and the time in seconds) creates
// that name before the run, as a link to a directory of theirs or as a directory of their own,
// with code in it where the program would load its libraries from.
TEST_F(Security, AStagingNameTakenInAdvanceIsNeverLoadedFrom) {
  const fs::path marker = env_.root() / "marker";
  const fs::path theirs = env_.root() / "theirs";
  fs::create_directories(theirs / "Common");
  fs::create_directories(theirs / "Package");
  fs::copy_file(PLANTED_LIBRARY, theirs / "Common" / "NoGuiUpdateMode.so");
  fs::copy_file(PLANTED_LIBRARY, theirs / "Common" / "JEXComm.so");
  fs::copy_file(PLANTED_LIBRARY, theirs / "Package" / "Updater.so");
  writeFile(theirs / "canary", "precious");
  std::unique_ptr<OtherUser> other;
  if (geteuid() == 0) {
    other = std::make_unique<OtherUser>();
    ASSERT_TRUE(other->ok()) << "useradd failed";
  } else {
    std::cout << "[ NOTE ] not root: the case of another user's directories is left out\n";
  }
  env_.enableLogging();

  for (const bool asTheirDirectories : {false, true}) {
    if (asTheirDirectories && !other) continue;
    const char* kind = asTheirDirectories ? "their directories" : "links";
    for (const std::string& name : env_.tempEntries()) fs::remove_all(env_.temp() / name);
    fs::remove(env_.logFile());
    // Every name the run can choose within the next half minute.
    const auto now = static_cast<int32_t>(std::time(nullptr));
    std::vector<std::string> taken;
    for (int32_t stamp = now; stamp <= now + 30; ++stamp) {
      const fs::path name = env_.temp() / ("JEX_" + std::to_string(stamp));
      if (asTheirDirectories) {
        fs::copy(theirs, name, fs::copy_options::recursive);
        other->own(name);
      } else {
        fs::create_directory_symlink(theirs, name);
      }
      taken.push_back(name.filename().string());
    }
    const auto theirsBefore = treeOf(theirs);
    const auto tempBefore = treeOf(env_.temp());

    const ProgramRun run = listingRun({{"JEX_PLANTED_MARKER", marker.string()}});
    EXPECT_EQ(run.exitCode, 4) << kind << ": " << describe(run);
    EXPECT_FALSE(fs::exists(marker)) << kind << ": planted code ran";
    EXPECT_EQ(treeOf(theirs), theirsBefore) << kind;
    EXPECT_EQ(treeOf(env_.temp()), tempBefore) << kind;
    for (const char* line : {"RsrcMgr::createDirs: Error creating JEX temp directory: Err code=17",
                             "RsrcMgr::initialize: Unable to create resource directories in system temp directory.",
                             "IUpdateMode::makeUpdateMode(): LoadLibrary() failed on path= NoGuiUpdateMode.so",
                             "Error creating update mode: rc=7"}) {
      EXPECT_TRUE(env_.logContains(line)) << kind << ": " << line;
    }
    fs::remove(marker);
  }
  for (const std::string& name : env_.tempEntries()) fs::remove_all(env_.temp() / name);
}

TEST_F(Security, ALogFileThatIsALinkIsNeverWrittenThrough) {
  const fs::path outside = env_.root() / "outside";
  fs::create_directories(outside);
  writeFile(outside / "canary", "precious");
  env_.enableLogging();
  // With a plain log file the run logs.
  ProgramRun run = listingRun();
  ASSERT_EQ(run.exitCode, 0) << describe(run);
  ASSERT_TRUE(env_.logContains("Beginning JEX execution..."));

  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const fs::path log = env_.logFile();
  const std::vector<Case> cases{
      {"symbolic link to a file", [&] { fs::create_symlink(outside / "canary", log); }},
      {"hard link to a file", [&] { fs::create_hard_link(outside / "canary", log); }},
      {"symbolic link to a name not yet taken", [&] { fs::create_symlink(outside / "created-through-link", log); }},
  };
  for (const Case& c : cases) {
    fs::remove(log);
    c.plant();
    const auto before = treeOf(outside);
    const auto linkBefore = treeOf(log.parent_path());
    run = listingRun();
    EXPECT_EQ(run.exitCode, 0) << c.name << ": " << describe(run);
    EXPECT_NE(run.output.find("No compatible device was found."), std::string::npos) << c.name << ": " << run.output;
    EXPECT_EQ(treeOf(outside), before) << c.name;
    EXPECT_EQ(treeOf(log.parent_path()), linkBefore) << c.name;
  }
}

using sfx_testing::ArchiveEntry;
using sfx_testing::archiveOf;

// The runtime with a package of the given archive and a small common package, each in a
// self-extractor, appended as jex-pack appends them.
fs::path programWithPackage(const fs::path& out, const std::string& packageArchive) {
  std::string runtime, stub, error;
  EXPECT_TRUE(packing::readFile(JEX_RUNTIME, runtime, error)) << error;
  EXPECT_TRUE(packing::readFile(SFX_PROGRAM, stub, error)) << error;
  std::string program = runtime;
  std::vector<platform::ResourceEntry> entries;
  for (const auto& [id, name, archive] :
       {std::tuple{packing::kPackageResourceId, "package.exe", packageArchive},
        std::tuple{packing::kCommonResourceId, "common.exe", archiveOf({{"readme.txt", "common"}})}}) {
    const std::string image = packing::makeSelfExtractor(stub, archive);
    entries.push_back({id, name, 0, program.size(), image.size()});
    program += image;
  }
  program += platform::makeResourceIndex(program.size(), entries);
  writeFile(out, program);
  fs::permissions(out, fs::perms::owner_all);
  return out;
}

TEST_F(Security, PackageArchivesThatTryToLeaveTheirDirectoryFailClosed) {
  const fs::path root = env_.root();
  const std::string throughLink = "etc/jex-e2e-escape-" + std::to_string(getpid());
  const std::string longName(4096, 'n');
  struct Case {
    const char* name;
    std::vector<ArchiveEntry> entries;
    std::string error;
  };
  const std::vector<Case> cases{
      {"parent directory", {{"../x", "escaped"}}, "sfx: refused entry '../x': it would leave the target directory"},
      {"absolute path",
       {{(root / "abs").string(), "escaped"}},
       "sfx: refused entry '" + (root / "abs").string() + "': it would leave the target directory"},
      {"parent inside the path",
       {{"a/../../x", "escaped"}},
       "sfx: refused entry 'a/../../x': it would leave the target directory"},
      {"link to /etc, then a file through it",
       {{"etc", "", AE_IFLNK, "/etc"}, {throughLink, "escaped"}},
       "sfx: refused entry 'etc': only regular files and directories are unpacked"},
      {"4 KB name", {{longName, "long"}}, "sfx: cannot create '" + longName + "'"},
  };
  for (const Case& c : cases) {
    // Something harmless first: what was unpacked before the refusal stays inside, until
    // staging removes it.
    std::vector<ArchiveEntry> entries{{"ok.txt", "fine"}};
    entries.insert(entries.end(), c.entries.begin(), c.entries.end());
    const fs::path program = programWithPackage(root / "hostile-jex", archiveOf(entries));
    for (const std::string& name : env_.tempEntries()) fs::remove_all(env_.temp() / name);

    const ProgramRun run = jex({"-m", "2"}, {}, {}, program);
    // The self-extractor's failure ends staging, and what it unpacked before it goes with its
    // directory; the run cannot load its mode from a common package without one.
    EXPECT_EQ(run.exitCode, 4) << c.name << ": " << describe(run);
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << c.name << ": " << run.errors;
    const std::vector<std::string> staged = env_.tempEntries();
    ASSERT_EQ(staged.size(), 1u) << c.name;
    const std::map<std::string, std::string> expected{
        {"Common", "dir uid " + std::to_string(geteuid()) + " links 2"},
        {"Common/readme.txt", "file uid " + std::to_string(geteuid()) + " links 1: common"}};
    EXPECT_EQ(treeOf(env_.temp() / staged[0]), expected) << c.name;
    for (const fs::path& escaped : {root / "x", root / "abs", env_.temp() / "x", fs::path("/etc") / throughLink.substr(4)}) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(escaped))) << c.name << ": " << escaped;
    }
  }
  fs::remove(fs::path("/etc") / throughLink.substr(4));
}

TEST_F(Security, ARegistryWriterKilledAtRandomMomentsLeavesTheHiveWhole) {
  platform::Registry registry(env_.registryFile().string());
  // A hive of some size, so that a write takes a while.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(registry.setValue(L"Software\\Talvern\\Filler", L"value" + std::to_wstring(i),
                                platform::RegValue::string(std::wstring(100, L'f'))),
              0);
  }
  ASSERT_EQ(registry.setValue(L"Software\\Talvern", L"Target", platform::RegValue::string(L"value 0")), 0);

  // A sanitized writer killed during its exit-time leak scan leaves a report of the interrupted
  // scan, not of a leak: the writers skip that scan (the other jex-reg tests keep it).
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!std::string_view(*variable).starts_with("ASAN_OPTIONS=")) environment.push_back(*variable);
  }
  const char* asanOptions = getenv("ASAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=") + (asanOptions ? asanOptions : "") + ":detect_leaks=0");
  std::vector<char*> environmentPointers;
  for (std::string& variable : environment) environmentPointers.push_back(variable.data());
  environmentPointers.push_back(nullptr);

  auto startWriter = [&environmentPointers](int round) {
    std::vector<std::string> argv{JEX_REG, "set", "HKLM\\Software\\Talvern", "Target", "sz",
                                  "value " + std::to_string(round) + std::string(200, 'v')};
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, pointers.data(), environmentPointers.data()),
              0);
    return pid;
  };
  // How long a write takes when it is left alone; the kills fall anywhere within that.
  const auto timed = std::chrono::steady_clock::now();
  for (int round = -5; round < 0; ++round) {
    int status = 0;
    waitpid(startWriter(round), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto writeTime = (std::chrono::steady_clock::now() - timed) / 5;

  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(writeTime).count());
  std::wstring current;
  int killedWhileWriting = 0;
  for (int round = 1; round <= 200; ++round) {
    platform::RegValue value;
    ASSERT_EQ(registry.queryValue(L"Software\\Talvern", L"Target", value), 0);
    current = value.text().value_or(L"?");
    const std::wstring next = L"value " + std::to_wstring(round) + std::wstring(200, L'v');

    const pid_t pid = startWriter(round);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killedWhileWriting;

    std::string text, error;
    ASSERT_EQ(registry.exportText(text, error), 0) << "round " << round << " (seed " << seed << "): " << error;
    ASSERT_EQ(registry.queryValue(L"Software\\Talvern", L"Target", value), 0) << "round " << round;
    const std::wstring now = value.text().value_or(L"?");
    ASSERT_TRUE(now == current || now == next) << "round " << round << " (seed " << seed << ")";
    platform::RegValue filler;
    ASSERT_EQ(registry.queryValue(L"Software\\Talvern\\Filler", L"value199", filler), 0) << "round " << round;
  }
  std::cout << "[ NOTE ] writes killed before they ended: " << killedWhileWriting << " of 200 (a write takes "
            << std::chrono::duration_cast<std::chrono::microseconds>(writeTime).count() << " us, seed " << seed << ")\n";
  // Enough kills landed while a write was under way for the case to prove anything.
  EXPECT_GE(killedWhileWriting, 40);
  // The temporary files of killed writers go with the next write.
  ASSERT_EQ(registry.setValue(L"Software\\Talvern", L"Target", platform::RegValue::string(L"last")), 0);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(env_.registryFile().parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("registry.reg")) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

}  // namespace
