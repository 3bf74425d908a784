#pragma once
// The record of one device. Plain (no virtual functions): it crosses module boundaries inside
// device lists, and the program, the updater library and the communication library all build it
// from this one definition, so the field order and widths are part of the contract.
#include <cstdint>
#include <string>
#include <vector>

// How the communication library found a device.
namespace device_type {
inline constexpr int32_t kNetworkAddress = 1;  // at a network address that the user named
inline constexpr int32_t kNetworkListed = 3;   // otherwise, and it carries its network address
inline constexpr int32_t kPort = 4;            // attached, named by its port
}  // namespace device_type

// What the run did with a device of the options record's list.
namespace device_status {
inline constexpr int32_t kNotUpdated = 0;
inline constexpr int32_t kUpdated = 1;
inline constexpr int32_t kFailed = 2;
}  // namespace device_status

class JEXDevice {
 public:
  JEXDevice();
  JEXDevice(const JEXDevice& other);
  JEXDevice& operator=(const JEXDevice& other);
  ~JEXDevice();

  int32_t getType() const;
  int32_t getUpdateStatus() const;
  std::wstring getName() const;
  std::wstring getCurrVer() const;
  std::wstring getPortName() const;
  std::wstring getIPAddress() const;
  void setCurrVer(std::wstring version);
  // device_status::kUpdated after a successful update, kFailed after a failed one.
  void setUpdateStatus(int32_t status);

  // Filled by the communication library. The fields it alone interprets (commText1 to commValue)
  // go back to it with every device, so every copy keeps them as they were.
  int32_t type = 0;  // a device_type
  int32_t updateStatus = 0;  // a device_status
  std::wstring name;
  std::wstring currVer;
  std::wstring commText1;
  std::wstring commText2;
  std::wstring portName;
  std::wstring ipAddress;
  std::wstring commText3;
  bool commFlag1 = false;
  bool commFlag2 = false;
  int32_t commValue = 0;
};

// The device lists handed between the updater, the program and the communication library:
// pointers to device records, in order. Whoever allocated a record frees it.
using DevicePointerArray = std::vector<JEXDevice*>;
