#pragma once
// Streams a file to a device: FileBegin (answered by FileReady), the content in FileData
// chunks read one at a time from the file, FileEnd (answered by the device's verdict). The
// file is never held whole in memory.
#include <string>

#include "JEXComm/DeviceLink.h"
#include "JEXComm/Timeouts.h"

namespace jexcomm {

// 0 when the whole file reached the device and `result` holds its verdict; otherwise an errno
// value (the file could not be read, the device refused the offer, the connection failed or a
// stage took longer than its time-out) and the connection is dropped.
int sendFileTo(DeviceLink& link, const std::string& path, const Timeouts& timeouts, FileResult& result);

}  // namespace jexcomm
