#pragma once
// Access control for the objects the system creates (log file, lock files). On Linux an
// "Everyone: full access" list is expressed as permission bits set after creation, whatever
// the umask: 0666 for files, 0777 for objects that are searched like directories.
#include <cstdint>

struct SecurityDescriptor {
  uint32_t filePermissions = 0666;
  uint32_t objectPermissions = 0777;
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
  Security();
  virtual ~Security() = 0;
  Security(const Security&) = delete;
  Security& operator=(const Security&) = delete;

  virtual SecurityAttributes* getSecurityAttributes();
  // Writes the access list onto an existing object: a file descriptor here, for both forms.
  virtual void doApply(int objectHandle);
  virtual void doApplyRegistryKey(int keyHandle);

 protected:
  SecurityAttributes attributes_;
  bool supported_;
};
