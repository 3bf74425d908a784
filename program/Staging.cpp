// The staging operations of RsrcMgr (the record part lives in Common/RsrcMgr.cpp). Only the
// program stages; the updater library merely asks the record where the packages lie.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "Common/ResultCodes.h"
#include "Common/RsrcMgr.h"
#include "platform/Directory.h"
#include "platform/DirectoryInUse.h"
#include "platform/Environment.h"
#include "platform/ExecutableResources.h"
#include "platform/FileSystem.h"
#include "platform/OutputFile.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/SystemError.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "program/StagingSettings.h"

namespace {

// The environment buffer of the staging root: longer values are refused.
constexpr size_t kTempBufferChars = 261;

// How much of a package is written, and resident, at a time.
constexpr uint32_t kWritePiece = 1u << 20;

std::wstring number(uint32_t value) { return std::to_wstring(value); }

std::wstring withSeparator(std::wstring dir) {
  if (!dir.ends_with(platform::kPathSeparator)) dir += platform::kPathSeparator;
  return dir;
}

// The log has staging's failures only when logging is on; a failure that leaves the run without
// its packages is also said on the console, with where it happened.
void tellConsole(const std::wstring& text) {
  std::fputs(("jex: " + platform::toUtf8(text) + "\n").c_str(), stderr);
  std::fflush(stderr);
}

std::wstring systemText(int error) { return platform::systemMessage(error).value_or(L"error " + number(error)); }

// The absolute temporary directory that staging works in, from TEMP; none (logged) when it is
// unset, too long or cannot be made absolute.
std::optional<std::wstring> stagingTemp(RecordTrace& trace) {
  std::optional<std::wstring> temp = platform::getEnvironmentVariable(L"TEMP");
  if (!temp) {
    // The variable is unset or empty: the system's "not found".
    trace.logMessage(L"Error retrieving environment variable: Err code=" + number(ENOENT));
    return std::nullopt;
  }
  if (temp->size() >= kTempBufferChars) {
    trace.logMessage(L"Error retrieving environment variable: Path buffer too small.");
    return std::nullopt;
  }
  // The self-extractors run in their own directories and libraries load only by absolute path:
  // a relative value would name other places there.
  temp = platform::absolutePath(*temp);
  if (!temp) {
    trace.logMessage(L"Error retrieving environment variable: Err code=" +
                     number(static_cast<uint32_t>(platform::lastError())));
  }
  return temp;
}

// Writes `size` bytes of the image's `data` to a new file at `path`, a piece at a time, each
// piece's pages let go once written, so that staging never holds a whole package in memory.
int32_t writeResourceFile(RecordTrace& trace, platform::ExecutableResources& image, const uint8_t* data, uint32_t size,
                          const std::wstring& path) {
  platform::OutputFile file;
  if (file.create(path) != 0) {
    trace.logMessage(L"Error: Unable to open resource output file: Path=" + path);
    return result::kExtractorNotWritten;
  }
  for (uint32_t done = 0; done < size;) {
    const uint32_t piece = std::min(size - done, kWritePiece);
    if (int error = file.write(data + done, piece); error != 0) {
      trace.logMessage(L"Error: Unable to write resource output file: Path=" + path + L", error=" +
                       number(static_cast<uint32_t>(error)));
      return result::kExtractorNotWritten;
    }
    image.releasePages(data + done, piece);
    done += piece;
  }
  if (int error = file.close(); error != 0) {
    trace.logMessage(L"Error: Unable to close resource output file: Path=" + path + L", error=" +
                     number(static_cast<uint32_t>(error)));
    return result::kExtractorNotWritten;
  }
  return result::kSuccess;
}

std::unique_ptr<platform::ExecutableResources> openImage() {
  const std::wstring& path = stagingSettings().imagePath;
  return platform::ExecutableResources::open(path.empty() ? platform::ExecutableResources::ownImagePath() : path);
}

}  // namespace

StagingSettings& stagingSettings() {
  static StagingSettings settings;
  return settings;
}

uint32_t embeddedPackageSize(uint32_t id) {
  auto image = openImage();
  const platform::ResourceEntry* entry = image ? image->find(id) : nullptr;
  if (entry == nullptr || entry->size > UINT32_MAX) return 0;
  return static_cast<uint32_t>(entry->size);
}

int32_t RsrcMgr::initialize(uint32_t commonSize, uint32_t packageSize) {
  RecordTrace trace(logJEXInit, [] { return L"RsrcMgr::initialize: "; });
  int32_t rc = createDirs();
  if (rc != 0) {
    trace.logMessage(L"Unable to create resource directories in system temp directory.");
    return rc;
  }
  struct Package {
    const wchar_t* file;
    std::wstring dir;
    uint32_t id;
    uint32_t size;
    const wchar_t* name;
  };
  for (const Package& package : {Package{L"common.exe", commonPath_, 402, commonSize, L"Common"},
                                 Package{L"package.exe", packagePath_, 401, packageSize, L"Package"}}) {
    const std::wstring name = package.name;
    if ((rc = extractSfxFromRsrc(package.file, package.dir, package.id, package.size)) != 0) {
      trace.logMessage(L"Error in extracting '" + name + L"' SFX file from resource.");
      return rc;
    }
    if ((rc = runSfx(package.file, package.dir)) != 0) {
      trace.logMessage(L"Error in executing '" + name + L"' SFX package.");
      return rc;
    }
    if ((rc = cleanSfx(package.file, package.dir)) != 0) {
      trace.logMessage(L"Error cleaning '" + name + L"' SFX package.");
      return rc;
    }
  }
  trace.logMessage(L"Resource initialization successful!");
  return result::kSuccess;
}

int32_t RsrcMgr::createDirs() {
  RecordTrace trace(logJEXInit, [] { return L"RsrcMgr::createDirs: "; });
  const std::optional<std::wstring> temp = stagingTemp(trace);
  if (!temp) return result::kStagingDirectoryFailed;
  purgeStaleDirs(*temp);

  // A directory that was not created here is not ours: the name is easy to foresee, and anyone
  // may have made it beforehand (a link, or a directory of theirs with libraries in it). Nothing
  // may later be loaded or written there, so the paths become empty again, as when the
  // temporary directory is unknown.
  auto fail = [&](const wchar_t* message, int error) {
    trace.logMessage(message + number(static_cast<uint32_t>(error)));
    root_.clear();
    packagePath_.clear();
    commonPath_.clear();
    inUse_.reset();
    return result::kStagingDirectoryFailed;
  };
  const std::wstring name = L"JEX_" + std::to_wstring(static_cast<int32_t>(std::time(nullptr)));
  int error = 0;
  for (const std::wstring& candidate : {name, name + L"_" + std::to_wstring(platform::currentProcessId())}) {
    setStagingRoot(platform::joinPath(*temp, candidate));
    error = platform::DirectoryInUse::create(root_, inUse_);
    // A directory of ours by that name belongs to a run started in the same second, whose mark
    // kept it from the purge: this run takes a name of its own.
    if (error != EEXIST || !platform::isOwnDirectory(root_)) break;
  }
  if (error != 0) return fail(L"Error creating JEX temp directory: Err code=", error);
  if ((error = platform::createPrivateDirectory(packagePath_)) != 0) {
    return fail(L"Error creating Package directory: Err code=", error);
  }
  if ((error = platform::createPrivateDirectory(commonPath_)) != 0) {
    return fail(L"Error creating common directory: Err code=", error);
  }
  trace.logMessage(L"Temporary directories created successfully!");
  return result::kSuccess;
}

void RsrcMgr::purgeStaleDirs(std::wstring temp) {
  std::vector<platform::DirectoryEntry> entries;
  if (platform::listDirectory(temp, entries) != 0) return;
  std::vector<std::wstring> stale;
  for (const platform::DirectoryEntry& entry : entries) {
    if (entry.name[0] == L'.' || !entry.isDirectory) continue;
    if (entry.name.find(L"JEX_") != std::wstring::npos) stale.push_back(platform::joinPath(temp, entry.name));
  }
  for (const std::wstring& dir : stale) deleteTree(dir);
}

int32_t RsrcMgr::deleteTree(std::wstring dir) { return platform::removeTree(dir); }

int32_t RsrcMgr::extractSfxFromRsrc(std::wstring name, std::wstring dir, uint32_t id, uint32_t size) {
  RecordTrace trace(logJEXInit, [] { return L"RsrcMgr::extractSfxFromRsrc: "; });
  if (size == 0) {
    trace.logMessage(L"Error: SFX Size is 0!");
    return result::kExtractorNotWritten;
  }
  auto image = openImage();
  const platform::ResourceEntry* resource = image ? image->find(id) : nullptr;
  if (resource == nullptr) {
    trace.logMessage(L"Error: Unable to find resource: RsrcID=" + number(id) + L", Err code=" +
                     number(static_cast<uint32_t>(platform::lastError())));
    return result::kResourceUnavailable;
  }
  const uint8_t* data = image->data(*resource);
  if (data == nullptr) {
    trace.logMessage(L"Error: Unable to load resource: RsrcID=" + number(id) + L", Err code=" +
                     number(static_cast<uint32_t>(platform::lastError())));
    return result::kResourceUnavailable;
  }
  // Never more bytes than the resource holds: they would come from whatever follows it.
  if (size > resource->size) {
    trace.logMessage(L"Error: Unable to lock resource: RsrcID=" + number(id));
    return result::kResourceUnavailable;
  }

  if (const int32_t written = writeResourceFile(trace, *image, data, size, withSeparator(dir) + name); written != 0) {
    return written;
  }
  trace.logMessage(L"SFX written to file successfully!");
  return result::kSuccess;
}

int32_t RsrcMgr::runSfx(std::wstring name, std::wstring dir) {
  RecordTrace trace(logJEXInit, [] { return L"RsrcMgr::runSfx: "; });
  dir = withSeparator(dir);
  const std::wstring path = dir + name;
  std::unique_ptr<platform::Process> process = platform::Process::spawn(path, dir);
  if (!process) {
    const int error = platform::lastError();
    trace.logMessage(L"Error: Unable to create SFX process: err=" + number(static_cast<uint32_t>(error)));
    tellConsole(L"cannot start the self-extractor " + path + L": " + systemText(error) +
                (platform::forbidsPrograms(dir) ? L" (its file system is mounted noexec: point TEMP to a directory "
                                                  L"where programs may run)"
                                                : L""));
    return result::kExtractorNotRun;
  }
  switch (process->wait(stagingSettings().sfxTimeLimitMs)) {
    case platform::Process::WaitResult::Exited:
      break;
    case platform::Process::WaitResult::Timeout:
      // The self-extractor keeps running; only our handle on it goes.
      trace.logMessage(L"Error: Timeout reached while waiting for SFX process to complete.");
      return result::kExtractorTimedOut;
    case platform::Process::WaitResult::Failed:
      trace.logMessage(L"Error: Error occurred while waiting for SFX process to complete.");
      return result::kExtractorNotRun;
  }
  if (int error = process->close(); error != 0) {
    trace.logMessage(L"Error: Unable to close SFX process handle: err=" + number(static_cast<uint32_t>(error)));
    return result::kExtractorNotRun;
  }
  if (process->exitSignal() != 0 || process->exitCode() != 0) {
    const std::wstring status = process->exitSignal() != 0 ? L"signal " + number(process->exitSignal())
                                                            : L"exit code " + number(process->exitCode());
    trace.logMessage(L"Error: SFX process failed: " + status);
    tellConsole(L"the self-extractor " + path + L" failed (" + status + L"); nothing of its package is used");
    // What it unpacked before it failed is not its package: no part of it may be loaded or
    // sent to a device.
    deleteTree(dir);
    return result::kExtractorNotRun;
  }
  trace.logMessage(L"SFX execution completed successfully!");
  return result::kSuccess;
}

int32_t RsrcMgr::cleanSfx(std::wstring name, std::wstring dir) {
  RecordTrace trace(logJEXInit, [] { return L"RsrcMgr::cleanSfx: "; });
  if (platform::deleteFile(withSeparator(dir) + name) != 0) {
    // Staging goes on: the leftover goes with the whole staging directory at a later purge.
    trace.logMessage(L"Error: Unable to remove SFX from temp directory");
    return result::kSuccess;
  }
  trace.logMessage(L"SFX cleaning completed successfully!");
  return result::kSuccess;
}
