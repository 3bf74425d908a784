#pragma once
// "Everyone: full access" for the objects the system shares between users (the log file and
// its lock): permission bits 0666 for files and 0777 for objects searched like directories.
#include <memory>

#include "Common/OsVersion.h"
#include "Common/Security.h"

class SecurityEveryone : public Security {
 public:
  // With containerInherit, objects made inside a container get the same access.
  explicit SecurityEveryone(bool containerInherit);
  SecurityEveryone(bool containerInherit, const OsVersion& version);
  ~SecurityEveryone() override;

 private:
  void build(bool containerInherit);

  // None when the platform has no per-object access lists.
  std::unique_ptr<SecurityDescriptor> descriptor_;
};
