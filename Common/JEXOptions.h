#pragma once
// The options record of one run: the command-line settings, the staging part, the devices
// chosen for update and the path of the package's "config.ini". The program owns it for the
// whole run and hands it by pointer to the update mode, the updater library and the
// communication library, which all build it from this definition: the order of the parts and
// fields and their types are part of that contract. Nothing in it is serialised.
#include <cstdint>
#include <string>

#include "Common/CmdLineOpts.h"
#include "Common/JEXDevice.h"
#include "Common/RsrcMgr.h"

class JEXOptions : public CmdLineOpts, public RsrcMgr {
 public:
  JEXOptions();
  // Frees the devices it holds.
  ~JEXOptions();
  JEXOptions(const JEXOptions&) = delete;
  JEXOptions& operator=(const JEXOptions&) = delete;

  int32_t getDevListSize();
  // Copies device `index` into `device`: 0, or 23 (device untouched) when out of range.
  int32_t getDeviceAt(uint32_t index, JEXDevice& device);
  // 0, or 23 when out of range.
  int32_t setDeviceStatusAt(uint32_t index, int32_t status);
  // Appends a copy that the record owns. Returns 0.
  int32_t addDeviceToList(const JEXDevice& device);
  void clearDeviceList();
  void setCfgIniPath(std::wstring path);
  std::wstring getConfigIniPath();
  // The trailing status field; the updater library sets it to 0 before the record reaches the
  // communication library. Nothing else in the system reads or writes it.
  void setStatus(int32_t status) { status_ = status; }

 private:
  DevicePointerArray devices_;
  std::wstring cfgIniPath_;
  int32_t status_ = 0;
};
