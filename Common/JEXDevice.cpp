#include "Common/JEXDevice.h"

#include "Common/Logger.h"
#include "Common/RecordTrace.h"

namespace {

void logValue(const wchar_t* prefix, const std::wstring& value) {
  logMessage(logJEXInit, [&] { return prefix + value + L"."; });
}

}  // namespace

JEXDevice::JEXDevice() { RecordTrace trace(logJEXInit, [] { return L"JEXDevice::JEXDevice(): "; }); }

JEXDevice::JEXDevice(const JEXDevice& other)
    : type(other.type),
      updateStatus(other.updateStatus),
      name(other.name),
      currVer(other.currVer),
      commText1(other.commText1),
      commText2(other.commText2),
      portName(other.portName),
      ipAddress(other.ipAddress),
      commText3(other.commText3),
      commFlag1(other.commFlag1),
      commFlag2(other.commFlag2),
      commValue(other.commValue) {
  RecordTrace trace(logJEXInit, [] { return L"JEXDevice::JEXDevice(): "; });
}

JEXDevice& JEXDevice::operator=(const JEXDevice& other) = default;

JEXDevice::~JEXDevice() { RecordTrace trace(logJEXInit, [] { return L"JEXDevice::~JEXDevice(): "; }); }

int32_t JEXDevice::getType() const {
  logValue(L"JEXDevice::getType: rc=", std::to_wstring(type));
  return type;
}

int32_t JEXDevice::getUpdateStatus() const {
  logValue(L"JEXDevice::getUpdateStatus: rc=", std::to_wstring(updateStatus));
  return updateStatus;
}

std::wstring JEXDevice::getName() const {
  logValue(L"JEXDevice::getName: rc=", name);
  return name;
}

std::wstring JEXDevice::getCurrVer() const {
  logValue(L"JEXDevice::getCurrVer: rc=", currVer);
  return currVer;
}

std::wstring JEXDevice::getPortName() const {
  logValue(L"JEXDevice::getPortName: rc=", portName);
  return portName;
}

std::wstring JEXDevice::getIPAddress() const {
  logValue(L"JEXDevice::getIPAddress: rc=", ipAddress);
  return ipAddress;
}

void JEXDevice::setCurrVer(std::wstring version) {
  logValue(L"JEXDevice::setCurrVer: param=", version);
  currVer = std::move(version);
}

void JEXDevice::setUpdateStatus(int32_t status) {
  logValue(L"JEXDevice::setUpdateStatus: param=", std::to_wstring(status));
  updateStatus = status;
}
