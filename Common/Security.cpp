#include "Common/Security.h"

#include <cerrno>

#include "Common/Exception.h"
#include "Common/OsVersion.h"
#include "platform/FileSystem.h"

namespace {

// Directories get the object permissions, everything else the file permissions.
// 0 or an errno value.
int applyPermissions(int fd, const SecurityDescriptor& descriptor) {
  return platform::setPermissions(fd, descriptor.filePermissions, descriptor.objectPermissions);
}

}  // namespace

Security::Security() : Security(*OsVersion::getInstance()) {}

Security::Security(const OsVersion& version) : supported_(version.isNtPlatform()) {}

Security::~Security() = default;

SecurityAttributes* Security::getSecurityAttributes() { return &attributes_; }

void Security::doApply(int objectHandle) {
  if (!supported_) return;
  int error = attributes_.descriptor != nullptr ? applyPermissions(objectHandle, *attributes_.descriptor) : EINVAL;
  if (error != 0) {
    throw Win32Exception(L"Security::doApply() SetKernelObjectSecurity failed ", error, L".\\Common\\Security", 102);
  }
}

void Security::doApplyRegistryKey(int keyHandle) {
  if (!supported_) return;
  if (attributes_.descriptor == nullptr) {
    throw Win32Exception(L"Security::doApply() GetSecurityDescriptorDacl failed ", EINVAL, L".\\Common\\Security", 66);
  }
  int result = applyPermissions(keyHandle, *attributes_.descriptor);
  if (result != 0) {
    throw Win32Exception(L"Security::doApply() SetSecurityInfo failed ", result, L".\\Common\\Security", 84);
  }
}
