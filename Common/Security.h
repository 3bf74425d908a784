#pragma once
// Access control for the objects the system creates (log file, lock files). On Linux an
// "Everyone: full access" list is expressed as permission bits set after creation, whatever
// the umask: 0666 for files, 0777 for objects that are searched like directories.
#include <cstdint>

class OsVersion;

struct SecurityDescriptor {
  uint32_t filePermissions = 0666;
  uint32_t objectPermissions = 0777;
  // Containers made inside a container get the same access.
  bool containerInherit = false;
};

struct SecurityAttributes {
  uint32_t length = 12;
  // None: the system's defaults (umask) apply.
  const SecurityDescriptor* descriptor = nullptr;
  bool inheritHandle = true;
};

class Security {
 public:
  virtual ~Security() = 0;
  Security(const Security&) = delete;
  Security& operator=(const Security&) = delete;

  virtual SecurityAttributes* getSecurityAttributes();
  // Write the descriptor's permissions onto an existing object, given as an open file
  // descriptor: a kernel object (file or directory), or the file that holds a registry key.
  // Nothing when the platform has no per-object access lists.
  virtual void doApply(int objectHandle);
  virtual void doApplyRegistryKey(int keyHandle);

 protected:
  // Supported when the module's OsVersion reports the NT platform.
  Security();
  explicit Security(const OsVersion& version);

  SecurityAttributes attributes_;
  bool supported_;
};
