#include "program/testing/TestEnvironment.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Registry.h"
#include "program/packing/Packing.h"

extern char** environ;

namespace testing_env {

std::vector<std::string> TestEnvironment::tempEntries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

fs::path TestEnvironment::packProgram(const fs::path& packageDir, const fs::path& commonDir, const std::string& name) {
  packing::ProgramParts parts;
  std::string error;
  EXPECT_TRUE(packing::readFile(JEX_RUNTIME, parts.runtime, error)) << error;
  EXPECT_TRUE(packing::readFile(SFX_PROGRAM, parts.sfx, error)) << error;
  parts.packageDir = packageDir.string();
  parts.commonDir = commonDir.string();
  const fs::path out = root() / name;
  EXPECT_TRUE(packing::packProgram(parts, out.string(), error)) << error;
  return out;
}

int TestEnvironment::run(const fs::path& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, std::string* output,
                         const std::string& argument0, std::string* errors) {
  std::vector<std::string> argv{argument0.empty() ? program.string() : argument0};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> argvPointers;
  for (std::string& argument : argv) argvPointers.push_back(argument.data());
  argvPointers.push_back(nullptr);

  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : environment) variables[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : variables) envText.push_back(name + "=" + value);
  std::vector<char*> envPointers;
  for (std::string& entry : envText) envPointers.push_back(entry.data());
  envPointers.push_back(nullptr);

  const fs::path stdoutFile = root() / "stdout.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const fs::path stderrFile = root() / "stderr.txt";
  posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (errors != nullptr) {
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return -1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (output != nullptr) *output = readFile(stdoutFile);
  if (errors != nullptr) *errors = readFile(stderrFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void runIsolated(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    body();
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the isolated part failed (see above)";
}

}  // namespace testing_env
