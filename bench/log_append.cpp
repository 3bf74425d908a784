// Appends lines through the real logger to the configured log file, and the same number of
// bare open/append/close cycles on a scratch file beside it, and compares the rates. The two
// alternate in rounds, so that a machine shared with other work loads both alike.
//   log_append [--threads N] [--lines M]
// Uses ALLUSERSPROFILE and JEX_REGISTRY (with "jexlog" = 1) when both are set; otherwise it
// makes a temporary directory with its own hive and removes it afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Common/Logger.h"
#include "Common/TextBuilder.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  int threads = 1;
  int lines = 20000;
};

bool parsePositive(const char* text, int& out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value <= 0 || value > 100000000) return false;
  out = static_cast<int>(value);
  return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (i + 1 >= argc) return false;
    if (flag == "--threads") {
      if (!parsePositive(argv[++i], options.threads)) return false;
    } else if (flag == "--lines") {
      if (!parsePositive(argv[++i], options.lines)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// A private log directory and hive when the caller configured none.
class OwnSetup {
 public:
  bool make() {
    std::string pattern = (fs::temp_directory_path() / "jex-log-append-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return false;
    dir_ = pattern;
    setenv("ALLUSERSPROFILE", dir_.c_str(), 1);
    setenv("JEX_REGISTRY", (dir_ / "registry.reg").c_str(), 1);
    return platform::Registry().setValue(L"Software\\Talvern", L"jexlog", platform::RegValue::dword(1)) == 0;
  }
  ~OwnSetup() {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

 private:
  fs::path dir_;
};

std::wstring lineText(int thread, int line) {
  return TextBuilder(L"LogAppend::run: thread=").append(int32_t{thread}).append(L" line=").append(int32_t{line}).append(L".");
}

template <class Work>
double secondsToRun(int threads, Work work) {
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) workers.emplace_back(work, t);
  for (std::thread& worker : workers) worker.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uintmax_t sizeOf(const fs::path& path) {
  std::error_code error;
  uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// Lines ended by CR LF from `offset` to the end of the file.
long countLinesFrom(const fs::path& path, uintmax_t offset) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  long count = 0;
  for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: log_append [--threads N] [--lines M]   (N, M positive)\n");
    return 2;
  }
  OwnSetup own;
  const char* profile = std::getenv("ALLUSERSPROFILE");
  const char* hive = std::getenv("JEX_REGISTRY");
  if (!profile || !*profile || !hive || !*hive) {
    if (!own.make()) {
      std::fprintf(stderr, "log_append: cannot set up a temporary log directory and hive\n");
      return 1;
    }
  }

  BasicLogger* logger = nullptr;
  createLogger(logger);
  if (logger == nullptr || !logger->isEnabled(logJEXInit, LOG_MESSAGE)) {
    std::fprintf(stderr, "log_append: logging is off: \"jexlog\" must be 1 in %s and the log file creatable\n",
                 platform::Registry().hivePath().c_str());
    delete logger;
    return 1;
  }
  const fs::path logPath = platform::toUtf8(logger->getPath());
  const long total = static_cast<long>(options.threads) * options.lines;

  // The floor: what the file system costs for one line opened, appended and closed.
  const fs::path scratch = logPath.parent_path() / "log_append-scratch.txt";
  const std::string bare = "2009/03/05-14:07:09.042 JEXInit                   " +
                           platform::toUtf8(lineText(0, options.lines)) + "\r\n";
  std::atomic<bool> bareFailed{false};

  constexpr int kLinesPerRound = 1000;
  uintmax_t before = sizeOf(logPath);
  double logSeconds = 0;
  double bareSeconds = 0;
  for (int first = 0; first < options.lines; first += kLinesPerRound) {
    const int end = std::min(options.lines, first + kLinesPerRound);
    logSeconds += secondsToRun(options.threads, [&](int thread) {
      for (int line = first; line < end; ++line) {
        logMessage(logJEXInit, [&] { return lineText(thread, line); });
      }
    });
    bareSeconds += secondsToRun(options.threads, [&](int) {
      for (int line = first; line < end; ++line) {
        int fd = ::open(scratch.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bare.data(), bare.size()) != static_cast<ssize_t>(bare.size())) bareFailed = true;
        if (fd >= 0) ::close(fd);
      }
    });
  }
  delete logger;
  long written = countLinesFrom(logPath, before);
  std::error_code ignored;
  fs::remove(scratch, ignored);

  std::printf("log file %s: %ld of %ld lines written by %d thread(s)\n", logPath.c_str(), written, total,
              options.threads);
  if (written != total || bareFailed) {
    std::fprintf(stderr, "log_append: %s\n", bareFailed ? "bare appends failed" : "lines were lost");
    return 1;
  }
  double linesPerSecond = total / logSeconds;
  double bareLinesPerSecond = total / bareSeconds;
  std::printf("lines_per_second=%.0f bare_lines_per_second=%.0f ratio=%.3f\n", linesPerSecond, bareLinesPerSecond,
              linesPerSecond / bareLinesPerSecond);
  return 0;
}
