// Staging speed: unpacks a packed program's two packages (at least 8 MB in all) the way a run
// does (write each self-extractor from the mapped image, run it, delete it) and compares with
// `tar -xf` of the same archives into a fresh directory. Prints, last:
//   staging_ms=X tar_ms=Y ratio=X/Y
// Also reports how much staging raised the peak resident memory, against the package sizes, and
// the heap in use after staging: the packages are written from the mapping, never copied into
// the heap, so what the peak shows are the mapped pages of the package being written (clean
// page-cache pages, shared with the file).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Common/RsrcMgr.h"
#include "platform/ExecutableResources.h"
#include "program/StagingSettings.h"
#include "program/packing/Packing.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 7;

// Firmware-like content: a mix of incompressible and repetitive data.
void makeTree(const fs::path& dir, size_t megabytes, unsigned seed) {
  fs::create_directories(dir / "en");
  std::mt19937 random(seed);
  for (size_t i = 0; i < megabytes; ++i) {
    std::string data(1 << 20, '\0');
    if (i % 3 != 2) {
      for (char& c : data) c = static_cast<char>(random());
    } else {
      for (size_t j = 0; j < data.size(); ++j) data[j] = static_cast<char>("FIRMWARE"[j % 8] + (j >> 12));
    }
    std::ofstream(dir / (i % 3 == 0 ? fs::path("en") / ("part" + std::to_string(i)) : fs::path("file" + std::to_string(i))),
                  std::ios::binary)
        << data;
  }
  std::ofstream(dir / "config.ini") << "[DeviceInfo]\nVendor=Talvern\n";
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long peakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size() + 1);
  }
  return -1;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/jex-bench-staging-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path bin = self.parent_path() / "bin";
  const fs::path program = root / "jex";

  // Packing happens in a child, so this process never holds a package in its heap.
  const pid_t packer = fork();
  if (packer == 0) {
    makeTree(root / "package", 13, 1);
    makeTree(root / "common", 2, 2);
    packing::ProgramParts parts;
    std::string error;
    bool ok = packing::readFile((bin / "jex-runtime").string(), parts.runtime, error) &&
              packing::readFile((bin / "sfx").string(), parts.sfx, error);
    parts.packageDir = (root / "package").string();
    parts.commonDir = (root / "common").string();
    ok = ok && packing::packProgram(parts, program.string(), error);
    // The same archives for tar.
    std::string archive;
    ok = ok && packing::makeArchive(parts.packageDir, archive, error);
    std::ofstream(root / "package.tar.zst", std::ios::binary) << archive;
    ok = ok && packing::makeArchive(parts.commonDir, archive, error);
    std::ofstream(root / "common.tar.zst", std::ios::binary) << archive;
    if (!ok) std::fprintf(stderr, "staging bench: %s\n", error.c_str());
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(packer, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;

  stagingSettings().imagePath = program.wstring();
  const uint32_t commonSize = embeddedPackageSize(402);
  const uint32_t packageSize = embeddedPackageSize(401);

  const long rssBefore = peakRssKb();
  std::vector<double> staging, tar;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path temp = root / ("temp" + std::to_string(round));
    fs::create_directories(temp);
    setenv("TEMP", temp.c_str(), 1);
    auto start = std::chrono::steady_clock::now();
    RsrcMgr manager;
    const int32_t rc = manager.initialize(commonSize, packageSize);
    staging.push_back(millisecondsSince(start));
    if (rc != 0) {
      std::fprintf(stderr, "staging bench: staging failed with %d\n", rc);
      return 1;
    }

    const fs::path out = root / ("tar" + std::to_string(round));
    fs::create_directories(out / "Package");
    fs::create_directories(out / "Common");
    const std::string command = "tar -xf '" + (root / "common.tar.zst").string() + "' -C '" + (out / "Common").string() +
                                "' && tar -xf '" + (root / "package.tar.zst").string() + "' -C '" +
                                (out / "Package").string() + "'";
    start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 1;
    tar.push_back(millisecondsSince(start));
  }
  const long rssPeak = peakRssKb();
  const long anonymousKb = statusKb("RssAnon");
  fs::remove_all(root);

  const double stagingMs = median(staging);
  const double tarMs = median(tar);
  std::printf("package_bytes=%u common_bytes=%u rounds=%d (medians)\n", packageSize, commonSize, kRounds);
  std::printf("peak_rss_growth_kb=%ld largest_package_kb=%u anonymous_rss_kb=%ld\n", rssPeak - rssBefore,
              std::max(packageSize, commonSize) / 1024, anonymousKb);
  std::printf("staging_ms=%.1f tar_ms=%.1f ratio=%.2f\n", stagingMs, tarMs, stagingMs / tarMs);
  return 0;
}
