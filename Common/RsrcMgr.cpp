#include "Common/RsrcMgr.h"

#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "platform/DirectoryInUse.h"
#include "platform/Path.h"

RsrcMgr::RsrcMgr() { RecordTrace trace(logJEXInit, [] { return L"RsrcMgr::RsrcMgr(): "; }); }

RsrcMgr::~RsrcMgr() { RecordTrace trace(logJEXInit, [] { return L"RsrcMgr::~RsrcMgr(): "; }); }

std::wstring RsrcMgr::getPackagePath() {
  logMessage(logJEXInit, [&] { return L"RsrcMgr::getPackagePath: rc=" + packagePath_ + L"."; });
  return packagePath_;
}

std::wstring RsrcMgr::getCommonPath() {
  logMessage(logJEXInit, [&] { return L"RsrcMgr::getCommonPath: rc=" + commonPath_ + L"."; });
  return commonPath_;
}

void RsrcMgr::setStagingRoot(const std::wstring& root) {
  root_ = root + platform::kPathSeparator;
  packagePath_ = root_ + L"Package" + platform::kPathSeparator;
  commonPath_ = root_ + L"Common" + platform::kPathSeparator;
}
