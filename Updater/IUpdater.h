#pragma once
// The updater library's interface, handed to the program by the library's only export
//   extern "C" IUpdater* DllGetUpdater();
// Each call makes a new object; the caller destroys it through slot 0 (delete) before it unloads
// the library. The slot order and the arguments are fixed: the program calls through the vtable.
//
// Calling order: initialize once, then any other slot, then delete. Slots 2, 3, 5, 6, 7, 11 and
// 12 talk to devices and need a successful initialize; 4, 8, 9 and 10 do not.
#include <cstdint>
#include <string>

#include "Updater/IComTarget.h"
#include "Updater/ipAddressObject.h"

class JEXOptions;

// Receives the update's progress in percent, on the thread that runs update.
using ProgressCallback = void (*)(int32_t percent);

// Why isCompatibleDevice refused a device: it did not answer, or it is not a model that the
// package fits; each for a device at a network address the user named, or any other device.
namespace compatibility_status {
inline constexpr int32_t kNoAnswerAtAddress = 2;
inline constexpr int32_t kWrongModelAtAddress = 3;
inline constexpr int32_t kNoAnswer = 9;
inline constexpr int32_t kWrongModel = 10;
}  // namespace compatibility_status

class IUpdater {
 public:
  // Slot 0.
  virtual ~IUpdater() = default;
  // Slot 1: loads the communication library and makes the target; 0, or 7 without a target.
  virtual int32_t initialize(JEXOptions* options) = 0;
  // Slot 2: brings the device at `deviceIndex` of the options record's list to the package's
  // firmware. 0 done, 9 failed, 12 rejected by the SPR check, 13 device does not answer.
  // `progress` may be null.
  virtual int32_t update(JEXOptions* options, int32_t deviceIndex, ProgressCallback progress,
                         bool skipSprCheck) = 0;
  // Slot 3: the device's firmware version text; empty when it could not be read.
  virtual void getDeviceVersionString(JEXOptions* options, int32_t deviceIndex, std::wstring& version) = 0;
  // Slot 4: the package's firmware version text.
  virtual void getPackageVersionString(JEXOptions* options, std::wstring& version) = 0;
  // Slot 5: true when the package is newer than the device (or the device's version is unknown).
  virtual bool isPackageNewerThanDevice(JEXOptions* options, int32_t deviceIndex) = 0;
  // Slot 6: true when the device fits the package; otherwise *status says why (a
  // compatibility_status).
  virtual bool isCompatibleDevice(JEXOptions* options, JEXDevice* device, int32_t* status) = 0;
  // Slot 7: appends a copy of each compatible device, with its version set, to `devices` (a list
  // from createDeviceList); `addresses` (may be null) goes to the target unchanged, and each entry
  // naming a device that fails the check then takes the check's status (2 or 3). Returns 0.
  virtual int32_t enumerateCompatibleDevices(JEXOptions* options, DevicePointerArray* devices,
                                             IpAddressArray* addresses) = 0;
  // Slot 8: a new empty list, also stored through `list`; null when it cannot be made.
  virtual DevicePointerArray* createDeviceList(DevicePointerArray** list) = 0;
  // Slot 9: frees a list from slot 8 with the records the updater put into it; null *list does
  // nothing. *list is left as it was and must not be used again.
  virtual void destroyDeviceList(DevicePointerArray** list) = 0;
  // Slot 10: does nothing.
  virtual void reserved(int32_t first, int32_t second) = 0;
  // Slots 11 and 12: the communication target's auxiliaryA and auxiliaryB.
  virtual int32_t passThroughA(int32_t value) = 0;
  virtual int32_t passThroughB(int32_t value) = 0;
};

// The export of the updater library.
using DllGetUpdaterFunction = IUpdater* (*)();
