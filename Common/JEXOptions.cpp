#include "Common/JEXOptions.h"

#include "Common/Logger.h"
#include "Common/RecordTrace.h"

JEXOptions::JEXOptions() { RecordTrace trace(logJEXInit, [] { return L"JEXOptions::JEXOptions(): "; }); }

JEXOptions::~JEXOptions() {
  RecordTrace trace(logJEXInit, [] { return L"JEXOptions::~JEXOptions(): "; });
  clearDeviceList();
}

int32_t JEXOptions::getDevListSize() {
  logMessage(logJEXInit, [] { return L"JEXOptions::getDevListSize: "; });
  return static_cast<int32_t>(devices_.size());
}

int32_t JEXOptions::getDeviceAt(uint32_t index, JEXDevice& device) {
  RecordTrace trace(logJEXInit,
                    [&] { return L"JEXOptions::getDeviceAt: param=" + std::to_wstring(index) + L"."; });
  if (index >= devices_.size()) {
    trace.logMessage(L"Index out of range!");
    return 23;
  }
  device = *devices_[index];
  return 0;
}

int32_t JEXOptions::setDeviceStatusAt(uint32_t index, int32_t status) {
  RecordTrace trace(logJEXInit,
                    [&] { return L"JEXOptions::setDeviceStatusAt: param=" + std::to_wstring(index) + L"."; });
  if (index >= devices_.size()) {
    trace.logMessage(L"Index out of range!");
    return 23;
  }
  devices_[index]->setUpdateStatus(status);
  return 0;
}

int32_t JEXOptions::addDeviceToList(const JEXDevice& device) {
  logMessage(logJEXInit, [] { return L"JEXOptions::addDeviceToList: "; });
  devices_.push_back(new JEXDevice(device));
  return 0;
}

void JEXOptions::clearDeviceList() {
  RecordTrace trace(logJEXInit, [] { return L"JEXOptions::clearDeviceList(): "; });
  for (JEXDevice* device : devices_) delete device;
  devices_.clear();
}

void JEXOptions::setCfgIniPath(std::wstring path) {
  RecordTrace trace(logJEXInit, [&] { return L"JEXOptions::setCfgIniPath: param=" + path + L"."; });
  cfgIniPath_ = std::move(path);
}

std::wstring JEXOptions::getConfigIniPath() {
  RecordTrace trace(logJEXInit, [] { return L"JEXOptions::getConfigIniPath(): "; });
  return cfgIniPath_;
}
