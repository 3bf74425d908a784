#pragma once
// The communication target: every byte the updater exchanges with a device goes through it.
// The communication library "JEXComm" implements it and exports
//   extern "C" IComTarget* DllGetJEXComm(JEXOptions* options);
// which returns a new target or null. The slot order is fixed: both libraries are built from this
// header and call each other through the vtable across the module boundary.
#include <cstdint>
#include <string>

#include "Common/JEXDevice.h"
#include "Updater/ipAddressObject.h"

class JEXOptions;

class IComTarget {
 public:
  // Slot 0: releases the target and everything it owns (replies, its own device lists).
  virtual ~IComTarget() = default;

  // Slots 1 and 2: kept for the slot order; nothing in this system calls them.
  virtual int32_t reservedSlot1() { return 0; }
  virtual int32_t reservedSlot2() { return 0; }

  // Slot 3: true while the device answers. Must return within the target's own time-out.
  virtual bool verifyDevice(JEXDevice* device) = 0;

  // Slot 4: sends the bytes that `command` spells (hexadecimal digits, two per byte, in order)
  // and stores the device's reply: *reply points to *replyLength bytes, 0 meaning no reply.
  // The reply stays owned by the target and valid until this thread's next call on the target;
  // a zero byte must follow the reply bytes (callers may read it as text up to that byte).
  // The updater ignores the result.
  virtual int32_t sendCommand(JEXDevice* device, const std::wstring& command, const uint8_t** reply,
                              int32_t* replyLength) = 0;

  // Slot 5: kept for the slot order; not called.
  virtual int32_t reservedSlot5() { return 0; }

  // Slot 6: as sendCommand; `option` is always 1 from the updater. The result is ignored.
  virtual int32_t sendCommandEx(JEXDevice* device, const std::wstring& command, const uint8_t** reply,
                                int32_t* replyLength, int32_t option) = 0;

  // Slot 7: sends the content of the file at the full path `filePath` to the device.
  // The result is ignored: the updater's version confirmation decides whether flashing worked.
  virtual int32_t sendFile(JEXDevice* device, const std::wstring& filePath) = 0;

  // Slot 8: appends one newly allocated record per device found to `devices` (a list made by
  // this target's createDeviceList), including devices at the addresses of `addresses` (may be
  // null); may set each address entry's status. A device found at an address of `addresses` is a
  // type 1 record named by that address without blanks at its ends. The records belong to the
  // target and are freed by its destroyDeviceList. Every field of the record that the
  // communication library owns is filled, and survives the updater's copies.
  virtual int32_t enumerateDevices(DevicePointerArray* devices, IpAddressArray* addresses) = 0;

  // Slots 9 and 10: kept for the slot order; not called.
  virtual int32_t reservedSlot9() { return 0; }
  virtual int32_t reservedSlot10() { return 0; }

  // Slot 11: stores a new empty list through `list` (null when it cannot be made).
  virtual void createDeviceList(DevicePointerArray** list) = 0;
  // Slot 12: frees a list from slot 11 together with its records; null *list does nothing.
  virtual void destroyDeviceList(DevicePointerArray** list) = 0;

  // Slots 13 and 14: meaning private to the communication library; passed through by the
  // updater's passThroughA and passThroughB.
  virtual int32_t auxiliaryA(int32_t value) = 0;
  virtual int32_t auxiliaryB(int32_t value) = 0;

  // Loads "JEXComm" from the options record's common directory (once per process; it stays
  // loaded) and asks its factory for a target. Sets *status to 0, or to 7 and returns null
  // when the library, its factory or the target is missing. Defined in the updater library.
  static IComTarget* makeComTarget(JEXOptions* options, int32_t* status);
};

// The export of the communication library.
using DllGetJEXCommFunction = IComTarget* (*)(JEXOptions* options);
