#pragma once
// The running system's version, probed once while the module starts. It decides whether
// security descriptors are used at all.
#include "platform/OsVersionProbe.h"

class OsVersion {
 public:
  using Probe = int (*)(platform::OsVersionInfo&);

  // Throws Win32Exception when the probe fails.
  explicit OsVersion(Probe probe = platform::queryOsVersion);

  // The module's instance, made during start-up.
  static OsVersion* getInstance();

  bool isNtPlatform() const;
  bool isNt5OrLater() const;
  const platform::OsVersionInfo& getVersionInfo() const { return info_; }

 private:
  platform::OsVersionInfo info_;
};

// Makes the module's instance. Nothing at module start-up could handle a failed probe, so it
// ends the process: the exception's message and code text on standard error, exit code 4.
OsVersion makeStartupOsVersion(OsVersion::Probe probe);
